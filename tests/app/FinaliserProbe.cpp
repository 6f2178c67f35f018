// Preloaded into pelmo-demo by ProgramTest.sh: writes a line to standard
// error when the process runs its shared libraries' finalisers, which the
// program ends without.

#include <unistd.h>

namespace finaliserProbe
{
namespace
{

__attribute__ ((destructor)) void reportFinalisers()
{
    const char line[] = "shared library finalisers ran\n";
    [[maybe_unused]] const auto written = ::write (STDERR_FILENO, line, sizeof (line) - 1);
}

} // namespace
} // namespace finaliserProbe
