/*
 * Supplies the fixed paragraphs that the OCR benchmark typesets as page images, reads back and
 * scores, one list for each language. The lists are built from literals at each call and share no
 * state. The benchmark walks a list in order and starts again at its end, so the order and length
 * of the entries decide what lands on which page. Changing a word or moving an entry therefore
 * shifts the error rates, and figures from before and after no longer compare.
 */
#include "sample_prose.h"

namespace ocr_bench {

// The entries hold things that OCR confuses easily: l beside 1, rn beside m, decimal points and
// commas in 3.14 and $27.50, and words in capitals such as OFF and INPUT. They are scored like any
// other characters, so smoothing them out would make the test easier.
QStringList EnglishParagraphs() {
  // Adjacent pieces of a literal join with nothing between them, so each piece except a
  // paragraph's last ends in a space. Without it the first paragraph would be typeset with
  // "asscans" in place of "as scans".
  return {
      QStringLiteral(
          "Most of the documents that people need translated were never typed by them. They arrive as "
          "scans: a contract photographed on a kitchen table, a manual copied on an office machine in "
          "1998, a letter from a school that was printed, signed and fed back through a scanner. The "
          "text is there for the eye, but for a computer the page is only a grid of grey dots."),
      QStringLiteral(
          "Reading such a page starts with finding where the text is. The program looks for dark "
          "shapes that stand in rows, groups the rows into blocks and the blocks into columns, and "
          "decides in which order a person would read them. Only then does it look at the letters, "
          "one line at a time, and guess which words the shapes spell."),
      QStringLiteral(
          "A careful reader of the result will notice the typical mistakes. The letter l and the "
          "digit 1 are confused, rn becomes m, and a speck of dust turns a comma into a full stop. "
          "Numbers suffer most, because there is no dictionary to correct them: 3.14 may come back "
          "as 3,14 and a price of $27.50 as $2750."),
      QStringLiteral(
          "The weather station on the hill recorded 412 millimetres of rain between March and June, "
          "almost twice the figure of the previous year. Farmers in the valley planted their maize "
          "three weeks late, and the river, which usually runs low by midsummer, still carried enough "
          "water in August to turn the old mill."),
      QStringLiteral(
          "Before you connect the device, make sure that the power switch on the back panel is set to "
          "OFF. Attach the cable to the socket marked INPUT, tighten both screws by hand, and only "
          "then switch the unit on. If the green light does not come on within ten seconds, see "
          "section 4.2 of this guide."),
      QStringLiteral(
          "Libraries have always copied what they could not afford to lose. Monks copied books by "
          "hand, printers reset them in type, and archivists of the last century put whole newspapers "
          "on microfilm. Each copy saved the text but lost something else: the colour of the ink, the "
          "notes in the margin, or simply the ease of finding a single sentence again."),
      QStringLiteral(
          "Our committee met on Tuesday, 14 November, and agreed on three points. First, the budget "
          "for the coming year remains unchanged. Second, the annual report will be published in "
          "both English and Chinese. Third, members who cannot attend in person may vote by letter, "
          "provided that the letter reaches the secretary before the meeting opens."),
      QStringLiteral(
          "Good translation is less about single words than about the whole sentence. A phrase that "
          "sounds natural in one language can be stiff or even rude in another, and a translator "
          "who follows the original too closely produces text that nobody would ever write. The "
          "reader should feel that the document was written for them."),
  };
}

// Numbers are written in Chinese characters, as in 四百一十二毫米, so these pages test Han characters and
// Chinese punctuation without Latin letters or Arabic digits. The entries do not pair with the
// English ones by index: the English paragraph on typical mistakes has no counterpart here, and
// the last one, about spring, exists only here.
QStringList ChineseParagraphs() {
  // Here the pieces must join without a space. One left at a seam would be typeset as a gap, and
  // if read back between two Han characters it would add to the count of spaces between CJK
  // characters, though the reader had not invented it.
  return {
      QStringLiteral(
          "需要翻译的文件，大多数并不是自己打出来的。它们常常是扫描件：放在桌子上拍下的合同，"
          "一九九八年在办公室复印的说明书，或者学校寄来的一封信。人眼看得懂上面的字，"
          "可是对电脑来说，这一页只是一格一格的灰色小点。"),
      QStringLiteral(
          "识别这样的一页，首先要找到文字在哪里。程序先找出排成一行一行的深色图形，"
          "再把这些行归成段落，把段落归成栏，并判断人会按什么顺序阅读。然后它才一行一行地"
          "去看每个字，猜出这些形状写的是什么。"),
      QStringLiteral(
          "山上的气象站记录到，三月到六月之间共降雨四百一十二毫米，几乎是去年的两倍。"
          "山谷里的农民晚了三个星期才种下玉米。那条河往年到了盛夏就会变浅，"
          "今年八月却仍然有足够的水推动那座老磨坊。"),
      QStringLiteral(
          "连接设备之前，请先确认背面的电源开关处于关闭位置。把电缆接到标有“输入”的插口上，"
          "用手拧紧两颗螺丝，然后再打开电源。如果十秒钟之内绿灯没有亮起，请参阅本手册第四章第二节。"),
      QStringLiteral(
          "图书馆一向要复制那些不能失去的东西。古时候的僧人用手抄书，印刷工人重新排版，"
          "上个世纪的档案员把整份报纸拍成缩微胶片。每一次复制都保存了文字，"
          "却也失去了别的东西：墨水的颜色，页边的批注，或者只是再次找到某一句话的方便。"),
      QStringLiteral(
          "委员会于十一月十四日星期二开会，就三件事达成了一致。第一，明年的预算保持不变；"
          "第二，年度报告将同时用中文和英文发表；第三，不能亲自出席的委员可以写信投票，"
          "但信件必须在会议开始之前送到秘书手中。"),
      QStringLiteral(
          "好的翻译关心的不是一个一个的词，而是整个句子。在一种语言里听起来很自然的说法，"
          "换成另一种语言可能显得生硬，甚至失礼。译者如果过分拘泥于原文，写出来的东西就没有人会那样写。"
          "读者应当觉得，这份文件本来就是为他们写的。"),
      QStringLiteral(
          "春天来得很晚。直到四月中旬，湖面上的冰才完全化开，岸边的柳树也才冒出细小的嫩芽。"
          "村里的孩子们每天放学以后都跑到湖边去，看谁最先发现今年飞回来的第一只燕子。"),
  };
}

}  // namespace ocr_bench
