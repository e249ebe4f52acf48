// The tree and the tab tree drawn: a scene with buttons, node images, check buttons and a
// selection, probed by pixels and saved as a PNG; the geometry of the columns.
#include "setup/ui/treelist/tests/TreeScene.h"

using namespace treetest;

TEST_F(TreeTest, TheSceneShows)
{
    treescene::Scene scene;
    scene.Build(this);
    EXPECT_TRUE(os2::testing::SaveScreenshotPng("/tmp/tl2/tree-scene.png"));
}
