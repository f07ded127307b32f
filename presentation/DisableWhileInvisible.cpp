/*
 * Sets a canvas group's input flags from its current opacity every frame.
 */
#include "presentation/DisableWhileInvisible.h"

void DisableWhileInvisible::Update() {
    if (!mCanvas) return;
    const bool usable = mCanvas->alpha >= alphaCutoff;
    mCanvas->interactable = usable;
    mCanvas->blocksRaycasts = usable;
}
