// Not a screen: the palette applied, no event needed.
TEST(Theme, palette) { EXPECT_TRUE(theme::appliquer()); }
