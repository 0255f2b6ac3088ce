#pragma once

// The window's design, in twips (see twips.h). The window's inside measures
// WindowWidth x WindowHeight; the tab buttons, the player counts and the Join and Pause
// buttons stand in a column on the left, the tab panels to their right, the button
// strips under the panels and the banner area at the bottom.
namespace Layout {

constexpr int WindowWidth = 5700;
constexpr int WindowHeight = 7400;

// The tab panels (pctTab) and the button strips (pctFlexBut 0, 2, 3 and pctAdminBut).
constexpr int PanelTop = 30;
constexpr int PanelLeftPlayersMaps = 1400;  // panels 0 and 1
constexpr int PanelLeftAdminOptions = 1430; // panels 2 and 3
constexpr int PanelWidth = 4240;
constexpr int PanelHeight = 4950;
constexpr int StripLeft = 30;
constexpr int StripTop = 5010;
constexpr int StripWidth = 5640;
constexpr int StripHeight = 480;

// The banner area pctFlexBut(1).
constexpr int BannerLeft = 30;
constexpr int BannerTop = 5560;
constexpr int BannerWidth = 5640;
constexpr int BannerHeight = 1780;

// The left column.
constexpr int ColumnLeft = 60;
constexpr int ColumnWidth = 1280;
constexpr int TabButtonTop = 60;
constexpr int TabButtonPitch = 420;
constexpr int CountsTop = 1860;
constexpr int CountsHeight = 1560;
constexpr int JoinTop = 3690;
constexpr int PauseTop = 4140;

// Common sizes.
constexpr int ButtonHeight = 375;
constexpr int FieldHeight = 300;
constexpr int LabelHeight = 240;
constexpr int GridRowHeight = 240;
constexpr int StripButtonTop = 52;

} // namespace Layout
