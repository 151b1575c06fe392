#include "InfoWindow.h"

namespace Gui {

InfoWindow::~InfoWindow() = default;

} // namespace Gui
