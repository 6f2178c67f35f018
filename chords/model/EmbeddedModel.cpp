#include "chords/model/EmbeddedModel.h"

#include <cstddef>
#include <cstdint>

extern "C" {
extern const char chordrec_model_text[];
extern const std::uint64_t chordrec_model_text_size;
}

std::string_view embeddedModelText() noexcept
{
    return {chordrec_model_text, static_cast<std::size_t>(chordrec_model_text_size)};
}
