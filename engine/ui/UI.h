#pragma once
// The widget kit's public face: root, camera and routing, anchors, panels, widgets (sprites,
// labels, textures), atlases, buttons, bars, scroll views, the kit's own tweens and the
// second UI layer (canvas, text, image, button, event system).
#include "engine/ui/EventDelegate.h"
#include "engine/ui/SpringPanel.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICamera.h"
#include "engine/ui/UIGeometry.h"
#include "engine/ui/UIGui.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIProgressBar.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UISprite.h"
#include "engine/ui/UIText.h"
#include "engine/ui/UITexture.h"
#include "engine/ui/UITools.h"
#include "engine/ui/UITweener.h"
#include "engine/ui/UIWidget.h"
#ifdef PUPPY_UI_HAVE_RENDER
#include "engine/ui/UIAnchor.h"
#endif
