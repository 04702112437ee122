#pragma once
// The help page of a screen: its keys and what its buttons do, shipped inside the
// desktop. A screen without a page of its own gets the grid's keys.
#include <QString>
#include <string>

class QWidget;

namespace rg::desktop {

// The page's HTML for `screenCode` ("PLA08000").
QString HelpPageText(const std::string& screenCode);
void ShowHelpPage(const std::string& screenCode, QWidget* parent);

}  // namespace rg::desktop
