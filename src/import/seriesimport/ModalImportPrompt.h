#pragma once
// One import prompt of a kind open at a time, modal over the document. The
// mouse input thread opens and answers prompts while other threads ask for
// the open one, so each kind keeps it under a lock of its own, taken around
// no call out.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/text/String.h"

class PromptForm;

// What an answer asks of the import.
enum class ImportMode { None, Append, Replace };

class ModalImportPrompt {
public:
    // The open prompt; empty when none is.
    std::shared_ptr<PromptForm> Get() const;
    // Unless a prompt is open, opens one over the document, modal, with the
    // import question's three answers; `answered` runs with the chosen
    // answer, after which the prompt hides itself.
    void Open(const String& name, const String& caption, std::function<void(const String&)> answered);
    // With a document: takes the open prompt out of it and frees the modal
    // slot it held.
    void Close();
    // Closes the prompt and reads the answer: Append for "Append To Images",
    // Replace for "Replace All Images", None for any other. The scene is not
    // touched here: a replaced scene is emptied only once the new volume is
    // made (ReplaceSceneVolumes), so a refused import keeps it.
    ImportMode Answer(const String& answer);
    // Empties the scene's volumes and resets its alignments; nothing without
    // a scene. Any thread: the set hands the textures' deletion to the main
    // thread.
    static void ReplaceSceneVolumes();

private:
    mutable std::mutex lock_;
    std::shared_ptr<PromptForm> prompt_;
};
