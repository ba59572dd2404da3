#!/usr/bin/env python3
"""The pictures of docs/guide.md: which end-to-end road saves each one's
screenshot, the part of the 1920 x 1080 window that matters, and how far it
is shrunk.

  pictures.py --roads             the ctest regex of the roads to run
  pictures.py --sources           the screenshots they save, one a line
  pictures.py --crop SHOTS OUT    crops and shrinks SHOTS/<source> to OUT/<name>
"""
import os
import re
import sys

# name in docs/pictures/, the road's test, the screenshot it saves,
# (left, top, right, bottom) of the window, the width to shrink to (a
# narrower crop is kept as it is).
PICTURES = [
    ("agreement.png", "AgreementEndToEnd.AcceptMakesTheFormsWhileTheStorageServerAnswers",
     "end-to-end-agreement.png", (236, 130, 1684, 950), 960),
    ("accepted.png", "AgreementEndToEnd.AcceptMakesTheFormsWhileTheStorageServerAnswers",
     "end-to-end-accepted.png", (0, 0, 1920, 880), 960),
    ("body-area.png", "BodyAreaSelectionEndToEnd.MaleHeadAndNeckTumourOnTheLeftStartsBodyAreaOne",
     "end-to-end-selection-tumor.png", (410, 210, 1510, 870), 760),
    ("scene-chest.png", "SceneEndToEnd.TheChestShowsItsSeriesStepsItsSlicesAndCachesIt",
     "end-to-end-scene-chest.png", (0, 0, 1920, 1080), 960),
    ("command-line.png", "SceneEndToEnd.TheChestShowsItsSeriesStepsItsSlicesAndCachesIt",
     "end-to-end-scene-chest.png", (0, 0, 1920, 1080), 640),
    ("controls-panel.png", "ControlsPanelEndToEnd.DockedAtTheBottomCentreItsFaderChangesOneHalfAndItsMenuOpensTheLighting",
     "end-to-end-controls-panel.png", (520, 770, 1400, 1080), 880),
    ("lighting.png", "ControlsPanelEndToEnd.DockedAtTheBottomCentreItsFaderChangesOneHalfAndItsMenuOpensTheLighting",
     "end-to-end-controls-panel-lighting.png", (340, 340, 1400, 1080), 700),
    ("patient-browser-disc.png", "PatientBrowserEndToEnd.DiscListsTheFolderAndTheCTTilesAppendAddsTheSeriesToTheScene",
     "end-to-end-patient-browser-disc.png", (440, 100, 1480, 360), 780),
    ("patient-browser-pacs.png", "PatientBrowserEndToEnd.StorescuToTheProgramListsThePatientOnThePACSTabAndReplaceAllImportsIt",
     "end-to-end-patient-browser-pacs.png", (440, 100, 1480, 370), 780),
    ("volumes.png", "ToolBarEndToEnd.VolumesAndQuadViewOpenTheVolumeListAndTheAlignmentWorkspace",
     "end-to-end-tool-bar-volumes.png", (0, 0, 1920, 1080), 960),
    ("transfer-function.png", "TransferFunctionEndToEnd.CtrlF8ShowsTheFormWhoseEditorTakesPointsInEditModeAndHidesIt",
     "end-to-end-transfer-function-window.png", (140, 140, 760, 660), 620),
    ("draw.png", "DrawToolsEndToEnd.DrawOpensTheFormADragDrawsOnTheAxialViewAndSaveWritesTheDrawFile",
     "end-to-end-draw-tools-stroke.png", (0, 90, 1200, 1010), 720),
    ("save-form.png", "DrawToolsEndToEnd.DrawOpensTheFormADragDrawsOnTheAxialViewAndSaveWritesTheDrawFile",
     "end-to-end-draw-tools-save-form.png", (740, 410, 1180, 670), 440),
    ("report.png", "DrawToolsEndToEnd.DrawOpensTheFormADragDrawsOnTheAxialViewAndSaveWritesTheDrawFile",
     "end-to-end-draw-tools-quv-report.png", (130, 96, 750, 1040), 400),
    ("drill.png", "PickToolsEndToEnd.TheDrillDrawsItsProbeAndProximityListsTheStructuresNearAClick",
     "end-to-end-pick-tools-drill.png", (300, 90, 1740, 1010), 720),
    ("filter-form.png", "ToolBarEndToEnd.GoWithCopyOnTheChestsScanAddsItsCopyToTheVolumeList",
     "end-to-end-filter-form.png", (0, 100, 1920, 1080), 960),
    ("search.png", "ToolBarEndToEnd.TheSearchBoxListsWhatATypedPrefixMatchesAndEnterSearchesOrOpensThePage",
     "end-to-end-search-list.png", (0, 0, 900, 110), 900),
    ("recorder.png", "RecorderEndToEnd.ARecordingOfSteppedSlicesIsPublishedWithEveryFrameAndEndsOnTheStillScene",
     "end-to-end-recorder-last-frame.png", (800, 120, 1220, 420), 420),
    ("status.png", "StatusFormEndToEnd.StatusShowsTheConnectionAndShiftClickTheDetails",
     "end-to-end-status-connected.png", (0, 0, 1920, 240), 960),
    ("capture-card.png", "CaptureCardEndToEnd.TheOverlayShowsTheCardsPictureItsFormShrinksItAndTheTestCardFollowsTheSignal",
     "end-to-end-capture-card-overlay.png", (0, 0, 1520, 880), 760),
    ("vr-mirror.png", "VRMenusEndToEnd.TheControlFormTogglesFromTheToolBarAndItsVRModeMirrorsTheLeftEyeUntilEnter",
     "vr-menus-mirror.png", (960, 540, 1920, 1080), 720),
]


def roads():
    names = sorted({road for _, road, _, _, _ in PICTURES})
    return "^(" + "|".join(re.escape(name) for name in names) + ")$"


def crop(shots, out):
    from PIL import Image  # python3-pil, installed by scripts/install-deps

    os.makedirs(out, exist_ok=True)
    missing = []
    for name, road, source, box, width in PICTURES:
        path = os.path.join(shots, source)
        if not os.path.exists(path):
            missing.append("%s (%s, from %s)" % (name, source, road))
            continue
        picture = Image.open(path).convert("RGB").crop(box)
        if picture.width > width:
            height = round(picture.height * width / picture.width)
            picture = picture.resize((width, height), Image.LANCZOS)
        # A small palette keeps the files small; the GUI's flat colours
        # survive it.
        picture = picture.quantize(colors=128, method=Image.MEDIANCUT, dither=Image.NONE)
        picture.save(os.path.join(out, name), optimize=True)
    if missing:
        sys.exit("No screenshot for: " + ", ".join(missing))


def main(args):
    if args == ["--roads"]:
        print(roads())
    elif args == ["--sources"]:
        print("\n".join(sorted({source for _, _, source, _, _ in PICTURES})))
    elif len(args) == 3 and args[0] == "--crop":
        crop(args[1], args[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
