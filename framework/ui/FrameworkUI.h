#pragma once
// The framework's widgets: popups, the hint bubble, the corner menus, the touch component,
// the widget relay and the widget-tree utilities.
#include "framework/ui/ActionEvent.h"
#include "framework/ui/BasePopupMenu.h"
#include "framework/ui/DialogBox.h"
#include "framework/ui/DragObject.h"
#include "framework/ui/MyWudgeTranslateLabel.h"
#include "framework/ui/PopupBoxBase.h"
#include "framework/ui/PopupMenu.h"
#include "framework/ui/UiServices.h"
#include "framework/ui/WudgeEventDelegate.h"
#include "framework/ui/WudgeToolsExtends.h"
