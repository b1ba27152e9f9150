/*
 * Keeps the guide's wording as compile-time UTF-8 strings, apart from the code that lays it out.
 * make_introduce draws the two titles, then the steps in array order, then the two footers.
 */
#pragma once
// The words of "introduce.pdf": what a new user drops where and which menu
// entry does what. Menu captions are quoted exactly as the window shows them.

#include <array>

namespace introduce {

// Drawn as one heading followed by the Chinese and the English body. The heading carries both
// languages but no number: the writer adds that from the position, as in "1. 拖入文件 / Drop a file".
struct Step {
  const char* headingZh;
  const char* bodyZh;
  const char* bodyEn;
};

inline constexpr const char* kTitleZh = "Quorvel 文档翻译 · 使用说明";
inline constexpr const char* kTitleEn = "Quorvel document translation · Getting started";

// The size is part of the type, so a fifth step needs a 5 here to compile, and a size too large
// would leave a step of null pointers. Adjacent literals join without a break, which is why the
// English pieces end in a space.
inline constexpr std::array<Step, 4> kSteps = {{
    {"拖入文件 / Drop a file",
     "把 PDF、TXT 或 RTF 文件拖到 Quorvel 窗口上。",
     "Drag a PDF, TXT or RTF file from your file manager and drop it on the Quorvel window."},
    {"立即翻译 / Translated at once",
     "PDF 显示在左侧的“PDF文档”页，它的文字随即交给翻译1，译文连同原文出现在右侧的结果编辑器中。"
     "TXT 和 RTF 文件显示在“其他文档”页，同样交给翻译1。",
     "A PDF opens in the \"PDF文档\" tab on the left and its text goes to translator 1 at once: "
     "the translation, with the source text shown, appears in the result editor on the right. "
     "TXT and RTF files open in the \"其他文档\" tab and go to translator 1 as well."},
    {"结果编辑器的右键菜单 / Right-click the result editor",
     "在右侧的结果编辑器（或顶部的提示栏）上点右键：“自动翻译1 (带原文)”、“自动翻译1 (无原文)”、"
     "“翻译2 英文-中文”、“翻译2 中文-英文”翻译当前文档；“复制”、“粘贴”、“全选”、“清空”编辑译文。",
     "Right-click the result editor on the right (or the hint bar at the top): "
     "\"自动翻译1 (带原文)\" sends the PDF to translator 1 with the source text shown, "
     "\"自动翻译1 (无原文)\" without it; \"翻译2 英文-中文\" and \"翻译2 中文-英文\" send the "
     "current document to translator 2, English to Chinese or Chinese to English. "
     "\"复制\", \"粘贴\", \"全选\" and \"清空\" copy, paste, select all and clear."},
    {"文字窗格的右键菜单 / Right-click the text pane",
     "在“其他文档”页的文字窗格上点右键：“整理断句”把断开的行重新连成句子；"
     "同样的翻译命令把窗格中的文字交给翻译1或翻译2。",
     "Right-click the text pane in the \"其他文档\" tab: \"整理断句\" re-flows the pane, "
     "joining broken lines into whole sentences; the same translation entries send the "
     "pane's text to translator 1 or 2."},
}};

// The PDF's name is an argument of make_introduce, so renaming the file means changing both
// footers too.
inline constexpr const char* kFooterZh =
    "本说明即程序文件夹中的 introduce.pdf，Quorvel 每次启动时显示它。";
inline constexpr const char* kFooterEn =
    "This guide is introduce.pdf in the program folder; Quorvel shows it at every start.";

}  // namespace introduce
