#include "engine/ui/UiDrawing.h"

#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTree.h"

namespace engine {

void BuildUiDrawList(UiDrawList& list) {
    WalkUi([&list](const UiNode& node) {
        if (node.alpha <= 0.0f) return false;  // a faded-out group hides its whole subtree
        // A subtree scaled to nothing (a button parked at scale 0) draws nothing: the text
        // renderer would otherwise leave a dot of its smallest glyphs.
        if (node.layout.scale == 0.0f) return false;
        for (Graphic* graphic : node.object->GetComponents<Graphic>()) {
            if (!graphic->enabled()) continue;
            const Color& c = graphic->color;
            const Color& t = graphic->tint();
            const Color final{c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a * node.alpha};
            graphic->Populate(list, node.layout.rect, node.layout.scale, final, node.clipped ? &node.clip : nullptr);
        }
        return true;
    });
    list.MergeBatches();
}

void AttachUiRendering(RenderSystem& render) {
    render.SetUiBuilder([](UiDrawList& list, Vector2Int) { BuildUiDrawList(list); });
}

}  // namespace engine
