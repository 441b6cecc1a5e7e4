// SPDX-License-Identifier: MIT
#include "gbk_display_text.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <QStringEncoder>

namespace vorlane {

// Qt hands "GBK" to ICU, whose table is code page 936 (0x80 is the euro sign).
QString DisplayTextFromGbk(const Text& text) {
  if (text.empty()) return {};
  QStringDecoder decoder("GBK");
  if (!decoder.isValid()) return QString::fromLatin1(text.data(), qsizetype(text.size()));
  return decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
}

Text GbkFromDisplayText(const QString& text) {
  if (text.isEmpty()) return {};
  QStringEncoder encoder("GBK");
  if (!encoder.isValid()) return text.toLatin1().toStdString();
  const QByteArray bytes = encoder.encode(text);
  Text result(bytes.constData(), std::size_t(bytes.size()));
  return result.substr(0, result.find('\0'));
}

}  // namespace vorlane
