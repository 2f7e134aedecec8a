// A text form that uses every value type of the format, and helpers around it.
#pragma once

#include "form/form_reader.h"
#include "form/form_text_parser.h"
#include "form/form_text_printer.h"
#include "form/form_writer.h"

#include <gtest/gtest.h>

namespace qor::test {

// Minimal images: the signature and a few bytes are all the picture code looks at.
inline QByteArray pngBytes() {
    return QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR-png", 23);
}
inline QByteArray gifBytes() {
    return QByteArray("GIF89a\x01\0\x01\0-gif");
}

// Every value type, Chinese text in wide, UTF-8 and ANSI strings, the embedded-file
// collection, pictures in both forms, all object prefix forms.
inline QString everyTypeForm() {
    return QStringLiteral(R"(object MainForm: TMainForm
  Left = 100
  Top = -20
  Width = 977
  Height = !int32 656
  Tag = 70000
  Big = 9000000000
  Small64 = !int64 -5
  Ratio = 1.5
  Precise = !ext {0100000000000080FF3F}
  Scale = 0.1s
  Weight = !double 2.25
  Stamp = 45123.5d
  Price = 15000c
  Caption = 'Qor '#30331#24405#22120
  Title = '青云志'
  Mixed = 'The '#38738#20113' launcher'
  WideAscii = !wstr 'abc'
  Ansi = !str '中文'
  LongAnsi = !lstr 'x'
  BadAnsi = !str {FF}
  BadUtf8 = !utf8 {C328}
  Quote = 'it''s'#13#10'two lines'
  Empty = ''
  URLKind = ukHomePage
  Odd = !ident 'True'
  Visible = True
  Enabled = False
  OnClick = nil
  Nothing = Null
  Font.Style = [fsBold, fsItalic]
  Anchors = []
  Data = {00FF10}
  NoData = {}
  Items = (
    'one'
    2
    (
      'nested'
      3.5)
    [a])
  NoItems = ()
  Picture.Data = {89504E470D0A1A0A0000000D494844522D706E67}
  PictureHot.Data = {0954506E67496D61676589504E470D0A1A0A0000000D494844522D706E67}
  EmbeddedFiles = <
    item
      Path = '$\sub\'
      FileName = '库.dll'
      ZLib = True
      Replace = False
    end
    item [300]
      FileName = 'b'
    end>
  Nobody = <>
  object Start: TuStartBtton [2]
    Caption = '开始'
  end
  inherited Inherited1: TuLable
  end
  inline Inline1: TuImage
  end
  inherited inline Both: TuImage
  end
  object !flags 8 Strange: TuImage
  end
  object TuLable
  end
  object 'odd name': 'T Class'
    'end' = 1
  end
end
)");
}

inline FormObject parseOrFail(const QString& text) {
    const Result<FormObject> parsed = parseFormText(text);
    EXPECT_TRUE(parsed.ok()) << parsed.error().toStdString();
    return parsed.valueOr(FormObject());
}

inline QByteArray writeOrFail(const FormObject& root) {
    const Result<QByteArray> bytes = writeForm(root);
    EXPECT_TRUE(bytes.ok()) << bytes.error().toStdString();
    return bytes.valueOr(QByteArray());
}

inline FormObject readOrFail(const QByteArray& stream) {
    FormReadResult read = readForm(stream);
    EXPECT_TRUE(read.ok()) << read.error.toStdString();
    return read.root;
}

} // namespace qor::test
