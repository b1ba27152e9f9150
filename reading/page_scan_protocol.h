#pragma once
// How the page-text reader talks to the recognition helper of one document
// ("quorvel-pagescan recognise FILE"). The helper loads its language models
// once, then reads the pages asked for, one at a time, until its standard
// input ends.
//   in:  the password (an empty line for none), then one page index a line
//   out: "NOTICE <bytes>\n" <UTF-8>           once, before any page: language
//                                             data is missing
//        "PARAGRAPHS <index> <bytes>\n" <ASCII>  the page's paragraphs, one
//                                             "x y width height\n" a paragraph, in
//                                             points from the page's top left
//        "PAGE <index> <bytes>\n" <UTF-8>     the page's text; ends the page
//        "UNREADABLE <index> <bytes>\n" <UTF-8>  why the page could not be
//                                             read; ends the page
// The records are those of page_text_protocol.h where the names agree.

namespace reading {

inline constexpr char kRecogniseMode[] = "recognise";
inline constexpr char kParagraphsRecord[] = "PARAGRAPHS";

}  // namespace reading
