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
    // Closes the prompt and applies the answer to the scene: "Replace All
    // Images" empties the scene's volumes and resets its alignments first.
    // True when the import goes on ("Append To Images" or "Replace All
    // Images"), false for any other answer.
    bool Answer(const String& answer);

private:
    mutable std::mutex lock_;
    std::shared_ptr<PromptForm> prompt_;
};
