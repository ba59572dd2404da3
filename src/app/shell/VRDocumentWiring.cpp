/*
 * Hangs two callbacks on the desktop side: a slot on the document's page signal and an entry in
 * the document hooks. Each is made only if its VR window exists, and each holds that window by
 * shared pointer, keeping it alive as long as the callback.
 */
#include "app/shell/VRDocumentWiring.h"

#include <memory>

#include "app/document/DocumentHooks.h"
#include "app/document/GLDocument.h"
#include "vr/panels/HierarchyWindow3D.h"
#include "vr/panels/TextWindow3D.h"
#include "vr/scene/VRDocument.h"

void ConnectVRDocument(GLDocument& document) {
    const std::shared_ptr<VRDocument> vrDocument = VRDocument::GetInstance();
    if (const std::shared_ptr<TextWindow3D> window = vrDocument->TextWindow) {
        using PageText = decltype(document.PageTextReady)::slot_type;
        document.PageTextReady.connect(
            PageText([window](const String& text, PageTextOrigin) { window->ShowPage(text); }));
    }
    if (const std::shared_ptr<HierarchyWindow3D> window = vrDocument->HierarchyWindow) {
        ChangeDocumentHooks([window](DocumentHooks& hooks) {
            hooks.showVRHierarchy = [window](std::int32_t bodyArea) { window->ShowBodyArea(bodyArea); };
        });
    }
}
