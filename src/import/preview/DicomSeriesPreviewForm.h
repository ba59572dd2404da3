#pragma once
// A resizable form with one large ImagesView ("ImagePreview") on a series,
// captioned with the series' text and the shown image's place. Successive
// forms cascade: each is placed one font line lower and further right than
// the one before, back at the given place when the next would leave the
// GUI screen. Closing the form lets the series go.
//
// Threads: made and set on the mouse input thread (or any other); OnUpdate
// on the main thread. The form's lock guards its series.
#include <memory>
#include <mutex>

#include <boost/signals2/connection.hpp>

#include "gui/frames/Form.h"

class ImagesView;
class ImportDicomSeries;

class DicomSeriesPreviewForm : public Form {
public:
    DicomSeriesPreviewForm(String name, int topValue, int leftValue, int widthValue, int heightValue);
    // Clears the series first.
    ~DicomSeriesPreviewForm() override;

    // The caption follows the series' current image.
    void OnUpdate() override;

    // Keeps the series and gives it to the view.
    void SetSeries(const std::shared_ptr<ImportDicomSeries>& value);
    std::shared_ptr<ImportDicomSeries> GetSeries() const;
    // Lets the series go, from the form and from its view.
    void ClearSeries();

    std::shared_ptr<ImagesView> GetView() const { return view; }

private:
    mutable std::mutex lock;
    std::shared_ptr<ImportDicomSeries> series;
    const std::shared_ptr<ImagesView> view;
    boost::signals2::scoped_connection closeClearsSeries;
};
