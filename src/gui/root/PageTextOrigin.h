#pragma once
// Where a page text announced by the document's page-text signal came from.
// Its listeners confine what a relay server sent (server pages may hold
// links and markup of any kind) apart from the pages the program writes
// itself, such as the hypertext control's waiting page. It sits with the
// root so that the forms below the application can name it.
enum class PageTextOrigin {
    // Taken from the page buffer by the page-text thread: a relay server's reply.
    Server,
    // Written by the program.
    Program,
};
