#include "server/queue/PageMailbox.h"

#include <utility>

String PageMailbox::Put(String text) {
    std::lock_guard hold(lock_);
    text_.swap(text);
    return text;
}

String PageMailbox::Take() {
    String taken;
    std::lock_guard hold(lock_);
    taken.swap(text_);
    return taken;
}
