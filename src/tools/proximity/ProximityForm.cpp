/*
 * Takes a point picked in the scene and lists the structures near it. A click reaches SetLocation,
 * which stores the point, searches the body area and passes the result to TakeSearchResult; that
 * parks it in pending_, and the next OnUpdate builds the rows from it. formLock_ guards location_
 * and pending_, while DrawLock guards changes to the rows. OnUpdate needs both and takes formLock_
 * first, so other code must not take them the other way round.
 */
#include "tools/proximity/ProximityForm.h"

#include <utility>
#include <vector>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/logging/Log.h"
#include "foundation/text/VectorText.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/groups/ControlGroup.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/EmplacedControls.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/ToggleButtons.h"
#include "tools/pointer/ScenePointerClick.h"
#include "tools/proximity/ProximityLink.h"
#include "volume/elements/Element.h"
#include "tools/pointer/ToolFormButtons.h"

ProximityForm::ProximityForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true) {
    MakeControls();
    LayOut();
}

ProximityForm::~ProximityForm() {
    // The reset slot holds a raw this, so it is cut before the members it uses are destroyed.
    for (boost::signals2::scoped_connection& connection : connections_) connection.disconnect();
}

void ProximityForm::MakeControls() {
    const int lh = ToolLineHeight();
    instructionsLabel = EmplaceLabel("InstructionsLabel", 0, 0, 0, Instructions, Label::AlignLeft);
    buttonTrack = std::make_shared<PictureToggleButton>("ButtonTrack", 0, 0, 4 * lh, 3 * lh, ToggleOffPicture,
                                                        ToggleOnPicture, "Select");
    buttonTrack->drawFrame = true;
    buttonTrack->SetTooltip("Toggles tracking of coordinates.");
    buttonReset =
        std::make_shared<PictureButton>("ButtonReset", 0, 0, 4 * lh, 3 * lh, ResetPicture, ResetPicture, "Reset");
    buttonReset->drawFace = true;
    buttonReset->SetTooltip("Clear the current Proximity Location.");
    locationPositionLabel = EmplaceLabel("LocationPositionLabel", 0, 0, 400, String(), Label::AlignLeft);
    locationPositionLabel->SetTooltip("Shows the location of the tracking coordinates.");
    proximityList = std::make_shared<VerticalControlGroup>("ProximityList", 0, 0, 0, 0, false);
    scrollList = std::make_shared<ScrollingControl>("ScrollList", 0, 0, 100, 100);
    scrollList->SetContent(proximityList);
    // The track toggle needs no slot: SetLocation reads its state when a point arrives.
    connections_.emplace_back(buttonReset->click.connect([this](std::shared_ptr<Button>) { OnReset(); }));
}

void ProximityForm::LayOut() {
    const auto text = std::make_shared<VerticalLayout>();
    text->AddChild(std::make_shared<StretchHorizontalLayout>(instructionsLabel));
    text->AddChild(DefaultSpacer);
    text->AddChild(locationPositionLabel);
    const auto top = std::make_shared<HorizontalLayout>();
    for (const ControlPtr& item : {ControlPtr(buttonTrack), DefaultSpacer, ControlPtr(buttonReset), DefaultSpacer})
        top->AddChild(item);
    top->AddChild(std::make_shared<StretchHorizontalLayout>(text));
    const auto column = std::make_shared<VerticalLayout>();
    column->AddChild(std::make_shared<StretchHorizontalLayout>(top));
    column->AddChild(DefaultSpacer);
    column->AddChild(std::make_shared<StretchFullLayout>(scrollList));
    content = column;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    // The local layout named top hides the member, hence the qualified name.
    SetBounds(Form::top, left, width, height);
}

void ProximityForm::OnPickLocation(MouseEventArgs& e, const glm::dvec4& point) {
    // SetLocation is handed over as the action for the click, together with the form and its
    // toggle.
    TakeSceneClick({*this, *buttonTrack, true, [this](const glm::dvec4& p) { SetLocation(p); }}, e, point);
}

glm::dvec4 ProximityForm::GetLocation() const {
    // The copy is made under the lock, so a caller on another thread cannot get a point with half
    // its coordinates replaced.
    std::lock_guard hold(formLock_);
    return location_;
}

void ProximityForm::SetLocation(const glm::dvec4& point) {
    Log("Proximity: " + Vec4ToString(point));
    {
        // Held for the write alone, so the search below does not make OnUpdate wait.
        std::lock_guard hold(formLock_);
        location_ = point;
    }
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    // The body area's target moves only while the toggle is on; the label and the search follow
    // the point either way.
    if (area && buttonTrack->IsChecked()) area->SetProximityTarget(point);
    locationPositionLabel->SetText("Proximity Coordinate: " + PointText(glm::dvec3(point)));
    // Without a body area this stays empty, and TakeSearchResult then clears the old rows.
    NearStructures found;
    if (area) area->FindElementsNear(point, found, true);
    TakeSearchResult(std::move(found));
}

void ProximityForm::TakeSearchResult(NearStructures found) {
    if (found.empty()) {
        // Nothing near: the old rows go now, not at the next result.
        ClearRows();
        return;
    }
    {
        std::lock_guard hold(formLock_);
        // A result not yet shown is overwritten, so the next frame lists the latest point's
        // structures.
        pending_ = std::move(found);
    }
    // The form lock is let go first: this thread never holds both.
    std::lock_guard draw(DrawLock);
    proximityList->Relayout();
    Relayout();
}

void ProximityForm::OnUpdate() {
    std::lock_guard hold(formLock_);
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    // Without a body area the result is kept, and a later frame picks it up.
    if (pending_.empty() || !proximityList || !area) return;
    // The entries are sorted by distance, so the first is the nearest. These names refer into
    // pending_, which is therefore cleared only at the end.
    const auto& [nearest, nearestUid] = *pending_.begin();
    Element* const closest = Element::FindOrCreate(nearestUid);
    Element::Highlight(closest, true, true);
    // When no element comes back, the scene label is emptied rather than left with an earlier
    // name.
    area->SetSceneLabel(closest ? closest->GetName() : String());
    {
        // Covers clearing and refilling in one hold, so a thread that takes DrawLock finds either
        // the old rows or the new ones.
        std::lock_guard draw(DrawLock);
        proximityList->ClearChildren();
        std::vector<ControlPtr> rows;
        for (const auto& [distance, uid] : pending_) {
            // Sorted by distance: the rest are farther still.
            if (distance > MaxListedDistance) break;
            rows.push_back(std::make_shared<ProximityLink>("ProximityLink", uid, distance));
            rows.push_back(GetTinySpacer());
        }
        // rows may be empty: if even the nearest structure lies beyond MaxListedDistance, it is
        // still highlighted and named in the scene but not listed.
        proximityList->AddItems(rows);
        proximityList->Relayout();
        Relayout();
    }
    // Emptied so that the rows are built once per result and not again on each frame.
    pending_.clear();
}

void ProximityForm::OnReset() {
    if (const std::shared_ptr<BodyArea> area = CurrentBodyArea()) area->ClearProximityTarget();
    ClearRows();
}

// Takes DrawLock itself, for both the reset button and a search that found nothing.
void ProximityForm::ClearRows() {
    std::lock_guard draw(DrawLock);
    proximityList->ClearChildren();
    proximityList->Relayout();
    Relayout();
}
