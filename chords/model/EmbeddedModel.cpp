#include "chords/model/EmbeddedModel.h"

#include <cstddef>
#include <cstdint>

extern "C"
{
extern const char chordrec_model_text[];
extern const std::uint64_t chordrec_model_text_size;
}

// ModelText.S follows the text with this many bytes.
static_assert(nnet::ModelText::kPadding == 64);

nnet::ModelText embeddedModelText() noexcept
{
    return nnet::ModelText::padded({chordrec_model_text, static_cast<std::size_t>(chordrec_model_text_size)});
}
