#pragma once
// Turns the canvases into the frame's interface quads, and installs that into a render
// system (the GL backend draws them after the 3D scene; the null backend never asks).

#include "engine/render/UiDrawList.h"

namespace engine {

class RenderSystem;

// Adds every visible graphic of every canvas, in drawing order.
void BuildUiDrawList(UiDrawList& list);
void AttachUiRendering(RenderSystem& render);

}  // namespace engine
