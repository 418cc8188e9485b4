// PlayfieldTest.cpp — the game's bitmaps on the screen: copying pictures, the ground,
// the ammunition pyramids, the top lines and the scores.
#include <gtest/gtest.h>

#include "game/Artwork.h"
#include "support/GameWorld.h"

namespace {

// Whether the picture has a pixel at (c, r): the bit the game's copy reads.
bool imageBit(const Image& image, const BitMapShape& shape, int64_t c, int64_t r) {
    return (image.bytes[r * shape.rowBytes + c / 8] & (0x80 >> (c % 8))) != 0;
}

enum class Box { exact, mayOverlap };

// Every pixel of the picture at (x, y) shows white; with Box::exact no other pixel of its
// box does (pictures that overlap their neighbours, like the pyramids, check only theirs).
void expectPictureAt(const Screen& screen, const Image& image, const BitMapShape& shape, int64_t x,
                     int64_t y, Box box = Box::exact) {
    for (int64_t r = 0; r < shape.bottom; ++r) {
        for (int64_t c = 0; c < shape.right; ++c) {
            const bool white = !screen.pixel(x + c, y + r);
            const bool inked = imageBit(image, shape, c, r);
            if (box == Box::mayOverlap && !inked) continue;
            ASSERT_EQ(white, inked) << "at column " << c << " row " << r;
        }
    }
}

int64_t whitePixels(const Screen& screen, const Rect& r) {
    int64_t n = 0;
    for (int64_t v = r.top; v < r.bottom; ++v)
        for (int64_t h = r.left; h < r.right; ++h) n += screen.pixel(h, v) ? 0 : 1;
    return n;
}

struct PlayfieldTest : ::testing::Test {
    GameWorld w;
    Game& g = w.game;
    void SetUp() override {
        w.setUpPlayfield();
        g.gTitle = "KIV TESMAROK 1.0";
    }
};

TEST_F(PlayfieldTest, TheImageListSharesTheShrinkingFrames) {
    ASSERT_EQ(g.gImage.size(), 24u);
    for (int64_t k = 0; k < 9; ++k) EXPECT_EQ(g.gImage[18 - k], g.gImage[k]) << k;
    EXPECT_NE(g.gImage[9], g.gImage[8]);
    struct Case {
        int64_t entry;
        const Artwork::Bytes32* bytes;
    };
    const Case cases[] = {{0, &Artwork::burst[0]},   {9, &Artwork::burst[9]},
                          {19, &Artwork::saucer},    {20, &Artwork::planeRight},
                          {21, &Artwork::planeLeft}, {22, &Artwork::city},
                          {23, &Artwork::base}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_TRUE(std::equal(c.bytes->begin(), c.bytes->end(), g.gImage[c.entry]->bytes.begin(),
                               g.gImage[c.entry]->bytes.end()));
    }
    EXPECT_EQ(g.gMissileImage->bytes.size(), 16u);
    EXPECT_EQ(g.gBombImage->bytes.size(), 16u);
}

TEST(Artwork, RowsReadAsTheyWereDrawn) {
    // Row 14 of the city is 5516FFFE; the missile's rows 4 and 7 are FE00 and 8200.
    EXPECT_EQ(Artwork::city[14 * 4 + 0], 0x55);
    EXPECT_EQ(Artwork::city[14 * 4 + 1], 0x16);
    EXPECT_EQ(Artwork::city[14 * 4 + 2], 0xFF);
    EXPECT_EQ(Artwork::city[14 * 4 + 3], 0xFE);
    EXPECT_EQ(Artwork::missile[4 * 2], 0xFE);
    EXPECT_EQ(Artwork::missile[7 * 2], 0x82);
    EXPECT_EQ(Artwork::missile[7 * 2 + 1], 0x00);
    EXPECT_EQ(Artwork::burst[9][16 * 4 + 3], 0xFF); // row 16 of the largest: FFFFFFFF
    EXPECT_EQ(Artwork::burst[0][15 * 4 + 1], 0x03); // row 15 of the smallest: 00038000
}

TEST_F(PlayfieldTest, DrawTwiceChangesNothingXorTwiceRestores) {
    const Screen::Snapshot before = w.screen.snapshot();
    g.DrawImage(g.bm32, *g.gImage[19], 100, 100);
    const Screen::Snapshot drawn = w.screen.snapshot();
    expectPictureAt(w.screen, *g.gImage[19], g.bm32, 100, 100);
    g.DrawImage(g.bm32, *g.gImage[19], 100, 100);
    EXPECT_EQ(w.screen.snapshot().bytes, drawn.bytes);
    g.EraseImage(g.bm32, *g.gImage[19], 100, 100);
    EXPECT_EQ(w.screen.snapshot().bytes, before.bytes);
    g.XorImage(g.bm32, *g.gImage[9], 90, 110);
    g.XorImage(g.bm32, *g.gImage[9], 90, 110);
    EXPECT_EQ(w.screen.snapshot().bytes, before.bytes);
    // One change of the screen each.
    EXPECT_EQ(w.screen.changeCount(), before.changeCount + 5);
}

TEST_F(PlayfieldTest, PicturesOffTheScreenAreCut) {
    const Screen::Snapshot before = w.screen.snapshot();
    g.DrawImage(g.bm32, *g.gImage[9], 100, -40);                // wholly above
    g.DrawImage(g.bm32, *g.gImage[9], 100, 342);                // wholly below
    g.DrawImage(BitMapShape{4, 0, 32}, *g.gImage[9], 100, 100); // no width
    EXPECT_EQ(w.screen.snapshot().bytes, before.bytes);
    g.DrawImage(g.bm32, *g.gImage[9], 200, -16); // the lower half shows
    EXPECT_GT(whitePixels(w.screen, Rect(200, 0, 232, 16)), 0);
}

TEST_F(PlayfieldTest, TheGroundShowsTheBasesAndStandingCities) {
    g.gCities1[1].alive = 0;
    g.DrawScreen();
    for (int64_t x : {24, 234, 444}) expectPictureAt(w.screen, *g.gImage[23], g.bm32, x, 250);
    for (const City& city : g.gCities1) {
        SCOPED_TRACE(city.id);
        if (city.alive == 1) {
            expectPictureAt(w.screen, *g.gImage[22], g.bm32, city.left, 250);
        } else {
            EXPECT_EQ(whitePixels(w.screen, Rect(city.left, 250, city.left + 32, 282)), 0);
        }
    }
    // The other player's list when it is selected.
    g.pCities = 1;
    g.DrawScreen();
    expectPictureAt(w.screen, *g.gImage[22], g.bm32, g.gCities2[1].left, 250);
}

TEST_F(PlayfieldTest, AmmunitionPyramidsAndOut) {
    g.gLeftShown = 0;
    g.gCenterShown = 10;
    g.gRightShown = 4;
    g.gAmmoChanged = 1;
    g.DrawAllAmmo();
    EXPECT_EQ(g.gAmmoChanged, 0);
    const int64_t dx[] = {-4, -8, 0, -12, -4, 4, -16, -8, 0, 8};
    const int64_t dy[] = {0, 7, 7, 15, 15, 15, 23, 23, 23, 23};
    for (int64_t i = 0; i < 10; ++i)
        expectPictureAt(w.screen, *g.gMissileImage, g.bm16, 250 + dx[i], 285 + dy[i],
                        Box::mayOverlap);
    // "OUT" centred under the left base, nothing of a pyramid there.
    const int64_t outWidth = w.tb.qd.stringWidth("OUT");
    const Rect out(40 - outWidth / 2, 290, 40 - outWidth / 2 + outWidth, 301);
    EXPECT_GT(whitePixels(w.screen, out), 10);
    EXPECT_EQ(whitePixels(w.screen, Rect(0, 285, 512, 317)) - whitePixels(w.screen, out),
              whitePixels(w.screen, Rect(180, 285, 512, 317)));
    w.writePicture("ammunition");

    // Taking the right base's interceptors from the top index down, then "OUT".
    for (int64_t i = 3; i >= 1; --i) g.UseAmmo(i, 460);
    expectPictureAt(w.screen, *g.gMissileImage, g.bm16, 456, 285);
    EXPECT_EQ(whitePixels(w.screen, Rect(440, 293, 480, 317)), 0);
    g.UseAmmo(0, 460);
    EXPECT_GT(whitePixels(w.screen, Rect(440, 290, 480, 301)), 10);
}

TEST_F(PlayfieldTest, ScoresOutlineTheCurrentPlayerOnlyDuringAGame) {
    g.gScore1 = 12345;
    g.gScore2 = 67890;
    const Rect left(42, 32, 102, 47), right(410, 32, 470, 47);
    g.DrawScores();
    const int64_t plainLeft = whitePixels(w.screen, left);
    const int64_t plainRight = whitePixels(w.screen, right);
    EXPECT_GT(plainLeft, 0);
    g.gInGame = 1;
    g.gPlayer = 2;
    g.DrawScores();
    EXPECT_EQ(whitePixels(w.screen, left), plainLeft);
    EXPECT_NE(whitePixels(w.screen, right), plainRight);
    w.writePicture("scores-player2");
    // A shorter score leaves nothing of the longer one behind.
    g.gInGame = 0;
    g.gScore1 = 0;
    g.DrawScores();
    EXPECT_LT(whitePixels(w.screen, left), plainLeft);
    EXPECT_EQ(whitePixels(w.screen, Rect(42 + w.tb.qd.stringWidth("0") + 2, 32, 102, 47)), 0);
}

TEST_F(PlayfieldTest, TheTopLines) {
    g.gHighScore = 25000;
    g.DrawScreen();
    g.DrawScores();
    w.writePicture("playfield");
    const int64_t p2 = w.tb.qd.stringWidth("PLAYER 2");
    EXPECT_GT(whitePixels(w.screen, Rect(42, 8, 110, 21)), 0);
    EXPECT_GT(whitePixels(w.screen, Rect(470 - p2, 8, 470, 21)), 0);
    EXPECT_EQ(whitePixels(w.screen, Rect(0, 0, 42, 21)), 0);
    EXPECT_EQ(whitePixels(w.screen, Rect(471, 0, 512, 21)), 0);
    // The high score, centred on row 57.
    const int64_t hs = w.tb.qd.stringWidth("25000");
    const int64_t h = (512 - hs) / 2;
    EXPECT_GT(whitePixels(w.screen, Rect(h, 47, h + hs, 58)), 10);
    EXPECT_EQ(whitePixels(w.screen, Rect(0, 47, h - 1, 58)), 0);
    EXPECT_EQ(whitePixels(w.screen, Rect(h + hs + 1, 47, 512, 58)), 0);
    // The sky is black between the top lines and the ground.
    EXPECT_EQ(whitePixels(w.screen, Rect(0, 60, 512, 250)), 0);
}

} // namespace
