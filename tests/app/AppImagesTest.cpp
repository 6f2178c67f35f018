#include <AppImages.h>

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

// The embedded images decode, in their sizes; the symbol, drawn as a
// silhouette of its opaque pixels, needs a transparent background around an
// opaque shape.
TEST (AppImages, DecodeInTheirSizes)
{
    const auto logo = juce::ImageFileFormat::loadFrom (AppImages::logo_png, AppImages::logo_pngSize);
    ASSERT_TRUE (logo.isValid());
    EXPECT_EQ (logo.getBounds(), juce::Rectangle<int> (178, 60));

    const auto symbol = juce::ImageFileFormat::loadFrom (AppImages::symbol_png, AppImages::symbol_pngSize);
    ASSERT_TRUE (symbol.isValid());
    EXPECT_EQ (symbol.getBounds(), juce::Rectangle<int> (136, 136));

    auto transparent = 0;
    auto opaque = 0;
    for (int y = 0; y < symbol.getHeight(); ++y)
        for (int x = 0; x < symbol.getWidth(); ++x)
        {
            const auto alpha = symbol.getPixelAt (x, y).getAlpha();
            transparent += alpha == 0 ? 1 : 0;
            opaque += alpha == 255 ? 1 : 0;
        }
    EXPECT_GT (transparent, 136 * 136 / 4);
    EXPECT_GT (opaque, 136 * 136 / 10);
}
