#pragma once
// The loading of the reference data at start-up.

// Posts the five loaders to the background worker, each named
// "GLDocument::GLDocument", in this order: the element manager, the body-area
// definitions, the tumour stages, the hierarchies, the diagnostic
// information. The worker runs them one after another while start-up and the
// first frames go on.
void PostReferenceDataTasks();
