// The incremental analysis of every empty window point for both sides.
#pragma once

namespace kestrelon {

// Brings worker().analysis up to date with the window board.
void updateAnalysis();
// Makes every window cell of the cached board differ from the window board,
// so that the next updateAnalysis analyses every empty point afresh.
void invalidateAnalysis();
// 4 under free-style, 5 under exact five or renju.
int analysisReach();
void analysePointLine(int x, int y, int view);
void summarisePoint(int x, int y);

} // namespace kestrelon
