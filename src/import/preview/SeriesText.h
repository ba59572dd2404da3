#pragma once
// The text a preview shows about its series: the description and the place
// of the shown image, then the series' number, date and time on a second
// line. The views keep it as a template with the place left open, since
// another view of the series may move the image at any time.
#include <cstddef>

#include "foundation/text/String.h"

class ImportDicomSeries;

// Series Description + "\t(%CurrentImage/%SeriesImageCount)\n" + "[" +
// Series Number + "] " + Series Date + " " + Series Time.
String SeriesTextTemplate(ImportDicomSeries& series);

// The template with "%CurrentImage" replaced by the number of the series'
// current image (from 1; the first while none is set) and
// "%SeriesImageCount" by the series' image count.
String FillSeriesText(const String& textTemplate, const ImportDicomSeries& series);
