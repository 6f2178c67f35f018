/*
 * Checks which functions initVectorOps leaves in the process-wide table vectorOps for a given
 * level cap. The checks compare the pointer held by a slot with the expected function instead of
 * running the operations; the exception is allocFloats, whose requested alignment tells which
 * level is in force. Most tests work in a death-test child: it calls initVectorOps, often after
 * filling slots with aborting traps, and gathers failed comparisons in a ChildChecks object. Its
 * finish() turns them into an exit code, which the parent expects to be 0. The parent never
 * changes a slot itself, so each child starts from the table as the process set it up.
 */
#include "dsp/fft/CorvfCcf_If.h"
#include "dsp/fft/CorvfFFTAVX.h"
#include "dsp/fft/CorvfFFTGen.h"
#include "dsp/fft/CorvfFFTSSE3.h"
#include "dsp/fft/CorvfFFTSSE4.h"
#include "dsp/platform/AlignedMemory.h"
#include "dsp/platform/CpuLevel.h"
#include "dsp/vectorops/GenericVectorOps.h"
#include "dsp/vectorops/KernelForwarding.h"
#include "dsp/vectorops/KernelLevelOps.h"
#include "dsp/vectorops/VectorOps.h"
#include "kernels/avx/Kernels.h"
#include "kernels/sse3/Kernels.h"
#include "kernels/sse4/Kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

// The table and its level belong to the whole process, so every test that
// changes them runs in a child process of its own.
namespace
{
// Overwritten at the start of each measurement, before recordingAlloc can be reached, so the value
// taken here at start-up does not matter.
MemoryHooks g_savedHooks = memoryHooks;
// 0 means that the hook has not been called since the last measurement began.
std::int64_t g_lastAlignment = 0;

// Notes the alignment and forwards to the saved allocator, so the caller gets a real block that
// can be released after the hooks are put back.
void* recordingAlloc(std::int64_t bytes, std::int64_t alignment)
{
    g_lastAlignment = alignment;
    return g_savedHooks.allocate(bytes, alignment);
}

// The alignment slot 0 asks the allocator for.
std::int64_t allocFloatsAlignment()
{
    // Saved anew on each call, so that whatever hooks are installed at that moment are the ones
    // restored below.
    g_savedHooks = memoryHooks;
    memoryHooks.allocate = recordingAlloc;
    // Without this reset, an allocFloats that bypasses the hook would appear to repeat the
    // alignment of the previous call.
    g_lastAlignment = 0;
    // The count has no influence on the result, because the hook keeps the alignment and drops the
    // size.
    float* p = vectorOps.allocFloats(3);
    // The hooks go back before the block is freed. The block came from the saved allocator, so it
    // is released under the same hooks that supplied it.
    memoryHooks = g_savedHooks;
    vectorOps.freeFloats(&p);
    return g_lastAlignment;
}

// The alignment in bytes that a level's allocFloats is expected to request. The comparison with >=
// relies on the levels being ordered: a cap of 3 gives 16, a cap of 0 falls through to 8, and AVX
// is picked out first because it would otherwise also give 16.
std::int64_t alignmentOf(CpuLevel level)
{
    if (level == kCpuLevelAvx)
        return 32;
    return level >= kCpuLevelSse2 ? 16 : 8;
}

// Declared without a body, so that using it with a type that is not a function signature fails to
// compile.
template <typename Signature>
struct Trap;

// Splits the slot's signature into result and arguments, so that call has exactly the type the
// slot stores and can be set without a cast.
template <typename Result, typename... Args>
struct Trap<Result(Args...)>
{
    // Since abort does not return, no value is needed for a non-void Result. A child that calls a
    // trapped slot dies by a signal and so cannot be taken for one that exited with 0.
    static Result call(Args...) { std::abort(); }
};

// The slot is passed just so that its signature can be deduced. The same signature yields the same
// address each time, so comparing slot.get() with trapFor(slot) later tells whether the slot was
// written after the trap was set.
template <typename Signature>
auto trapFor(const VectorOpSlot<Signature>&)
{
    return &Trap<Signature>::call;
}

// Calls f(slot, portable operation, name) for every slot of the list.
template <typename F>
void forEachSlot(F&& f)
{
// Each entry of the list becomes one call of f. The slot goes in as an lvalue of the global table,
// so f can change it, and #name gives the text that the sets of slot names further down are
// matched against.
#define VECTOR_OP_SLOT(name, signature, portable) f(vectorOps.name, portable, #name);
#include "dsp/vectorops/VectorOpSlots.def"
#undef VECTOR_OP_SLOT
}

// Afterwards a slot that initVectorOps skips is recognisable, since it holds neither a portable
// operation nor a kernel. Until the table is rewritten, calling through it aborts, including the
// allocFloats call in expectAlignment.
void scrambleTable()
{
    // The lambda is generic because slots of different signatures have different types; the
    // portable operation and the name are not needed here.
    forEachSlot([](auto& slot, auto, const char*) { slot.set(trapFor(slot)); });
}

// Checks run in the child; the parent sees the failures through the exit code
// and the text on stderr.
class ChildChecks
{
public:
    // A failure is added to the text and the child carries on, so one run reports all the
    // mismatches it meets instead of just the first.
    void expect(bool condition, const std::string& what)
    {
        if (!condition)
            m_failures += what + "\n";
    }

    // Calls allocFloats for real, so the slot must hold a working function at this point. With a
    // trap still in place the child would abort here and the messages gathered so far would not be
    // printed.
    void expectAlignment(std::int64_t expected, const std::string& when)
    {
        const std::int64_t actual = allocFloatsAlignment();
        expect(actual == expected,
               when + ": allocFloats alignment " + std::to_string(actual) + ", expected " + std::to_string(expected));
    }

    // Shows that each slot was written, not what was written; the tests that care about the
    // contents add expectPortable or compare single slots.
    void expectNoTrap(const std::string& when)
    {
        forEachSlot([&](auto& slot, auto, const char* name) {
            expect(slot.get() != trapFor(slot), when + ": " + name + " not rewritten");
        });
    }

    void expectPortable(const std::string& when)
    {
        // The expected function comes from the slot list itself, so a slot added to the list is
        // covered without a change here.
        forEachSlot([&](auto& slot, auto portable, const char* name) {
            expect(slot.get() == portable, when + ": " + name + " not portable");
        });
    }

    // The slots named in rewritten hold a level's function, every other slot
    // its portable operation.
    void expectRewrittenExactly(const std::set<std::string>& rewritten, const std::string& when)
    {
        forEachSlot([&](auto& slot, auto portable, const char* name) {
            // The two conditions must differ, which checks both directions at once. If setZero is
            // in the set but still portable, both are true and the check fails; if it is missing
            // from the set but holds a kernel, both are false and it fails too. A name in the set
            // that belongs to no slot goes unnoticed.
            const bool isPortable = slot.get() == portable;
            expect(isPortable != (rewritten.count(name) != 0),
                   when + ": " + name + (isPortable ? " portable" : " not portable"));
        });
    }

    // Has to be the last step of a child. A death-test statement that runs to its end without
    // exiting counts as a failure, even if all checks passed.
    [[noreturn]] void finish()
    {
        std::fputs(m_failures.c_str(), stderr);
        std::exit(m_failures.empty() ? 0 : 1);
    }

private:
    // One line for each failed check; empty means success.
    std::string m_failures;
};
} // namespace

// Runs in the test process itself and does not call initVectorOps, so it sees the table as
// start-up left it. This holds because the tests that change slots do so in children.
TEST(VectorOpsDispatch, TheTableStartsAtTheBestLevel)
{
    EXPECT_EQ(allocFloatsAlignment(), alignmentOf(detectCpuLevel(6)));
}

// The trap in setZero is a marker: it survives as long as no call writes the table again. The
// other slots are left working because the alignment check must still be able to call allocFloats,
// which shows that the level in force did not move either.
TEST(VectorOpsDispatchDeathTest, LaterCallsAtOrAboveTheLevelChangeNothing)
{
    EXPECT_EXIT(
        {
            ChildChecks checks;
            const CpuLevel best = detectCpuLevel(6);
            vectorOps.setZero.set(trapFor(vectorOps.setZero));
            for (int cap : {-1, 6, 7, static_cast<int>(best)})
                initVectorOps(cap);
            checks.expect(vectorOps.setZero.get() == trapFor(vectorOps.setZero), "a later call rewrote the table");
            checks.expectAlignment(alignmentOf(best), "after later calls");
            checks.finish();
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(VectorOpsDispatchDeathTest, ALowerCapRewritesEverySlotAndOnlyLowers)
{
    // The test needs a real step down. On a processor at level 3 or lower, a cap of 3 would lower
    // nothing and the table would stay full of traps.
    if (detectCpuLevel(6) <= kCpuLevelSse2)
        GTEST_SKIP() << "this processor is already at level " << detectCpuLevel(6);
    // The order of steps matters, because within one process the level can go down but not up. Cap
    // 3 must replace all traps and give alignment 16; caps -1 and 6 must then leave the setZero
    // marker alone. Cap 0 must rewrite the newly scrambled table with portable functions and
    // alignment 8, after which cap 3 counts as a raise and changes nothing.
    EXPECT_EXIT(
        {
            ChildChecks checks;
            scrambleTable();
            initVectorOps(3);
            checks.expectNoTrap("cap 3");
            checks.expectAlignment(16, "cap 3");

            vectorOps.setZero.set(trapFor(vectorOps.setZero));
            initVectorOps(-1);
            initVectorOps(6);
            checks.expect(vectorOps.setZero.get() == trapFor(vectorOps.setZero), "a higher cap rewrote level 3");
            checks.expectAlignment(16, "higher caps after cap 3");

            scrambleTable();
            initVectorOps(0);
            checks.expectPortable("cap 0");
            checks.expectAlignment(8, "cap 0");

            vectorOps.setZero.set(trapFor(vectorOps.setZero));
            initVectorOps(3);
            checks.expect(vectorOps.setZero.get() == trapFor(vectorOps.setZero), "cap 3 rewrote level 0");
            checks.finish();
        },
        ::testing::ExitedWithCode(0), "");
}

// Levels 1 and 2 have no kernels of their own, so the result must equal that of cap 0. Scrambling
// first proves that the portable functions were written by this call and are not leftovers.
TEST(VectorOpsDispatchDeathTest, CapsBelowTheFirstKernelLevelKeepThePortableTable)
{
    for (int cap : {2, 1})
    {
        // A child for each cap: in a shared process the first cap would already have lowered the
        // level, and the second could not be tested from the same start.
        EXPECT_EXIT(
            {
                ChildChecks checks;
                scrambleTable();
                initVectorOps(cap);
                checks.expectPortable("cap " + std::to_string(cap));
                checks.expectAlignment(8, "cap " + std::to_string(cap));
                checks.finish();
            },
            ::testing::ExitedWithCode(0), "");
    }
}

namespace
{
// The slots each kernel level fills besides allocFloats. Level 6: the AVX
// set; levels 3 to 5: the foundation's own SSE2 operations, the SSE sets'
// sine and cosine and the SSE4 set's arithmetic (baseline code); level 5 also
// the rest of the SSE4 set's vector operations, its exponential, logarithm
// and real FFT objects; levels 4 and 3 the SSE3 set's zeroing and
// multiplication by a constant (baseline code), level 4 the rest of its
// vector operations, its exponential and its floored logarithm.
const std::set<std::string> kAvxSlots = {"allocFloats",
                                         "setZero",
                                         "findMax",
                                         "findMin",
                                         "computeMean",
                                         "computeStdDev",
                                         "computeRms",
                                         "takeMax",
                                         "add",
                                         "addConstant",
                                         "subtract",
                                         "multiply",
                                         "multiplyConstant",
                                         "divide",
                                         "multiplyAccumulate",
                                         "applyAbs",
                                         "applySqrt",
                                         "applyExp",
                                         "applyLogWithFloor",
                                         "dotProduct",
                                         "replaceBelow",
                                         "replaceAbove",
                                         "multiplySpectrum",
                                         "computePhase",
                                         "multiplyAccumulateSpectrum",
                                         "computeMagnitude",
                                         "wrapPhase",
                                         "computeSinCos",
                                         "createFft",
                                         "destroyFft"};
// The base that the two sets below copy and extend. A slot not named here, such as applyExp or
// dotProduct, must stay portable at level 3. allocFloats is listed because its alignment rises
// from 8 to 16, which takes a function other than the portable one.
const std::set<std::string> kSse2Slots = {"allocFloats",
                                          "add",
                                          "addConstant",
                                          "subtract",
                                          "multiply",
                                          "multiplyAccumulate",
                                          "multiplyAccumulateSpectrum",
                                          "wrapPhase",
                                          "computeSinCos",
                                          "setZero",
                                          "multiplyConstant",
                                          "createFft",
                                          "destroyFft"};
std::set<std::string> sse3Slots()
{
    // Copying another global during initialization works because objects in one source file are
    // initialized in the order of their definitions. kSse2Slots therefore has to stay above
    // kSse3Slots and kSse4Slots.
    std::set<std::string> slots = kSse2Slots;
    slots.insert({"applyAbs", "replaceBelow", "replaceAbove", "divide", "applySqrt", "findMax", "findMin",
                  "computeMean", "computeStdDev", "computeRms", "takeMax", "dotProduct", "multiplySpectrum",
                  "computePhase", "computeMagnitude", "applyExp", "applyLogWithFloor"});
    return slots;
}
const std::set<std::string> kSse3Slots = sse3Slots();
std::set<std::string> sse4Slots()
{
    std::set<std::string> slots = kSse2Slots;
    // Some of these names, such as setZero and createFft, are already in the base; a set ignores
    // the duplicates. The result has the same 30 names as kSse3Slots and kAvxSlots, so levels 4, 5
    // and 6 cannot be told apart by names, and the tests also compare the function pointers.
    slots.insert({"setZero", "multiplyConstant", "applyAbs", "replaceBelow", "replaceAbove", "divide", "applySqrt",
                  "findMax", "findMin", "computeMean", "computeStdDev", "computeRms", "takeMax", "dotProduct",
                  "multiplySpectrum", "computePhase", "computeMagnitude"});
    slots.insert({"applyExp", "applyLogWithFloor", "createFft", "destroyFft"});
    return slots;
}
const std::set<std::string> kSse4Slots = sse4Slots();

// Level 4's rows beyond level 3's: the SSE3 set's own operations.
void expectSse3SetRows(ChildChecks& checks, const std::string& when)
{
    // The kernel is a template argument of the forwarding function, so each kernel gives a
    // function of its own. One pointer comparison therefore checks both the forwarding pattern and
    // the kernel behind it.
    checks.expect(vectorOps.applyExp.get() == &kernelForwarding::inPlace<applyExp_sse3>, when + ": applyExp");
    // Two kernels are built into this function, one for the floor and one for the logarithm, so a
    // mix of instruction sets in the pair would show up as a different address.
    checks.expect(vectorOps.applyLogWithFloor.get() ==
                      &kernelForwarding::logWithFloor<replaceBelow_sse3, applyLog_sse3>,
                  when + ": applyLogWithFloor");
    checks.expect(vectorOps.findMax.get() == &kernelForwarding::extremum<findMax_sse3>, when + ": findMax");
    checks.expect(vectorOps.findMin.get() == &kernelForwarding::extremum<findMin_sse3>, when + ": findMin");
    checks.expect(vectorOps.computeMean.get() == &kernelForwarding::hintedReduction<computeMean_sse3>,
                  when + ": computeMean");
    checks.expect(vectorOps.computeStdDev.get() == &kernelForwarding::hintedReduction<computeStdDev_sse3>,
                  when + ": computeStdDev");
    // The kernel used here is a norm, which is why this slot goes through rootMeanSquare and not
    // through the hintedReduction shared by mean and standard deviation.
    checks.expect(vectorOps.computeRms.get() == &kernelForwarding::rootMeanSquare<computeNorm_sse3>,
                  when + ": computeRms");
    checks.expect(vectorOps.takeMax.get() == &kernelForwarding::binary<takeMax_sse3>, when + ": takeMax");
    checks.expect(vectorOps.divide.get() == &kernelForwarding::binary<divide_sse3>, when + ": divide");
    checks.expect(vectorOps.applyAbs.get() == &kernelForwarding::inPlace<applyAbs_sse3>, when + ": applyAbs");
    checks.expect(vectorOps.applySqrt.get() == &kernelForwarding::inPlace<applySqrt_sse3>, when + ": applySqrt");
    checks.expect(vectorOps.dotProduct.get() == &kernelForwarding::dotProduct<dotProduct_sse3>, when + ": dotProduct");
    // replaceBelow and replaceAbove share one forwarding pattern and one signature, so the
    // compiler would accept them swapped; these two comparisons would catch it.
    checks.expect(vectorOps.replaceBelow.get() == &kernelForwarding::threshold<replaceBelow_sse3>,
                  when + ": replaceBelow");
    checks.expect(vectorOps.replaceAbove.get() == &kernelForwarding::threshold<replaceAbove_sse3>,
                  when + ": replaceAbove");
    checks.expect(vectorOps.multiplySpectrum.get() == &kernelForwarding::multiplySpectrum<multiplySpectrum_sse3>,
                  when + ": multiplySpectrum");
    checks.expect(vectorOps.computePhase.get() == &kernelForwarding::phase<computePhase_sse3>, when + ": computePhase");
    checks.expect(vectorOps.computeMagnitude.get() == &kernelForwarding::magnitude<computeMagnitude_sse3>,
                  when + ": computeMagnitude");
}

// Meant for levels from SSE2 up to SSE4. Any other level would fall through to the SSE2 set, so
// the caller handles AVX and the levels below SSE2 first.
const std::set<std::string>& sseSlotsOf(CpuLevel level)
{
    return level == kCpuLevelSse4 ? kSse4Slots : level == kCpuLevelSse3 ? kSse3Slots : kSse2Slots;
}
} // namespace

// Compares slots with the exact functions expected at each level, for caps 6 down to 3 and for 0.
// The table is not scrambled beforehand: a cap at or above the level in force leaves the table
// untouched, so traps would remain in it.
TEST(VectorOpsDispatchDeathTest, EachLevelFillsItsSlotsAndLeavesThePortableRest)
{
    const CpuLevel best = detectCpuLevel(6);
    for (int cap : {6, 5, 4, 3, 0})
    {
        // The expected level is asked for with the same cap and not assumed equal to it, so a
        // processor that does not reach a cap is checked against the level it does reach.
        const CpuLevel level = detectCpuLevel(cap);
        EXPECT_EXIT(
            {
                ChildChecks checks;
                initVectorOps(cap);
                const std::string when = "cap " + std::to_string(cap);
                if (level == kCpuLevelAvx)
                {
                    // The multiplyAccumulateSpectrum slot is compared after the branches, because
                    // AVX and the SSE levels are expected to hold the same function there.
                    checks.expectRewrittenExactly(kAvxSlots, when);
                    checks.expect(vectorOps.wrapPhase.get() == &wrapPhaseAvx, when + ": wrapPhase");
                    checks.expect(vectorOps.computeSinCos.get() == &kernelForwarding::sinCos<computeSinCos_avx>,
                                  when + ": computeSinCos");
                    // The FFT slots are compared as a pair, since an object made by one class has
                    // to be destroyed by that class.
                    checks.expect(vectorOps.createFft.get() == &CorvfFFTAVX::createInstance, when + ": createFft");
                    checks.expect(vectorOps.destroyFft.get() == &CorvfFFTAVX::destroyInstance, when + ": destroyFft");
                }
                else if (level >= kCpuLevelSse2)
                {
                    checks.expectRewrittenExactly(sseSlotsOf(level), when);
                    // Level 5 the SSE4 set's real FFT class; levels 4 and 3 each
                    // their own class on the SSE3 set's real FFT.
                    const auto createFft = level == kCpuLevelSse4   ? &CorvfFFTSSE4::createInstance
                                           : level == kCpuLevelSse3 ? &CorvfFFTSSE3::createInstance
                                                                    : &CorvfFFTSSE2::createInstance;
                    // Chosen by the same conditions as createFft above; the two selections must
                    // stay in step, or the pair would mix classes.
                    const auto destroyFft = level == kCpuLevelSse4   ? &CorvfFFTSSE4::destroyInstance
                                            : level == kCpuLevelSse3 ? &CorvfFFTSSE3::destroyInstance
                                                                     : &CorvfFFTSSE2::destroyInstance;
                    checks.expect(vectorOps.createFft.get() == createFft, when + ": createFft");
                    checks.expect(vectorOps.destroyFft.get() == destroyFft, when + ": destroyFft");
                    checks.expect(vectorOps.wrapPhase.get() == &wrapPhaseSse, when + ": wrapPhase");
                    // Expected at all three SSE levels, even though the kernel belongs to the SSE4
                    // set, so the comparison stands outside the branches for single levels.
                    checks.expect(vectorOps.multiplyAccumulate.get() ==
                                      &kernelForwarding::multiplyAccumulate<multiplyAccumulate_sse4>,
                                  when + ": multiplyAccumulate");
                    // These rows tell level 5 from level 4, whose sets of slot names are equal.
                    if (level == kCpuLevelSse4)
                    {
                        checks.expect(vectorOps.setZero.get() == &kernelForwarding::inPlace<setZero_sse4>,
                                      when + ": setZero");
                        checks.expect(vectorOps.findMax.get() == &kernelForwarding::extremum<findMax_sse4>,
                                      when + ": findMax");
                        checks.expect(vectorOps.findMin.get() == &kernelForwarding::extremum<findMin_sse4>,
                                      when + ": findMin");
                        checks.expect(vectorOps.computeMean.get() ==
                                          &kernelForwarding::hintedReduction<computeMean_sse4>,
                                      when + ": computeMean");
                        checks.expect(vectorOps.computeStdDev.get() ==
                                          &kernelForwarding::hintedReduction<computeStdDev_sse4>,
                                      when + ": computeStdDev");
                        checks.expect(vectorOps.computeRms.get() == &kernelForwarding::rootMeanSquare<computeNorm_sse4>,
                                      when + ": computeRms");
                        checks.expect(vectorOps.takeMax.get() == &kernelForwarding::binary<takeMax_sse4>,
                                      when + ": takeMax");
                        checks.expect(vectorOps.dotProduct.get() == &kernelForwarding::dotProduct<dotProduct_sse4>,
                                      when + ": dotProduct");
                        checks.expect(vectorOps.multiplySpectrum.get() ==
                                          &kernelForwarding::multiplySpectrum<multiplySpectrum_sse4>,
                                      when + ": multiplySpectrum");
                        checks.expect(vectorOps.computePhase.get() == &kernelForwarding::phase<computePhase_sse4>,
                                      when + ": computePhase");
                        checks.expect(vectorOps.computeMagnitude.get() ==
                                          &kernelForwarding::magnitude<computeMagnitude_sse4>,
                                      when + ": computeMagnitude");
                    }
                    // Level 5 the SSE4 set's, levels 4 and 3 the SSE3 set's
                    // SSE2 routine.
                    const auto sinCos = level == kCpuLevelSse4 ? &kernelForwarding::sinCos<computeSinCos_sse4>
                                                               : &kernelForwarding::sinCos<computeSinCos_sse3>;
                    checks.expect(vectorOps.computeSinCos.get() == sinCos, when + ": computeSinCos");
                    // Within this branch the condition leaves levels 4 and 3, which share these
                    // two kernels.
                    if (level <= kCpuLevelSse3)
                    {
                        checks.expect(vectorOps.setZero.get() == &kernelForwarding::inPlace<setZero_sse3>,
                                      when + ": setZero");
                        checks.expect(vectorOps.multiplyConstant.get() ==
                                          &kernelForwarding::withConstant<multiplyConstant_sse3>,
                                      when + ": multiplyConstant");
                    }
                    // Level 3 has no counterpart to these rows: the slots concerned stay portable
                    // there, which expectRewrittenExactly has already checked.
                    if (level == kCpuLevelSse3)
                        expectSse3SetRows(checks, when);
                }
                else
                {
                    checks.expectPortable(when);
                }
                if (level >= kCpuLevelSse2)
                    checks.expect(vectorOps.multiplyAccumulateSpectrum.get() == &multiplyAccumulateSpectrumSse,
                                  when + ": multiplyAccumulateSpectrum");
                checks.expectAlignment(alignmentOf(level), when);
                checks.finish();
            },
            ::testing::ExitedWithCode(0), "")
            << "best level " << best << ", cap " << cap;
    }
}
