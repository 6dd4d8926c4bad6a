#pragma once

// Printing in window tests: the default templates where the store looks for them, and the
// template chooser answered with "预览".

#include <QDir>
#include <QFileInfo>

#include "client/core/clientcontext.h"
#include "client/documents/frmdanjumubanxuanze.h"
#include "client/documents/printtemplates.h"
#include "shared/gonyoumukuai.h"
#include "testsupport.h"
#include "whenmodal.h"

namespace zn::test {

// The repository's default templates beside the (test) program, as the build puts them beside
// the client.
inline void InstallDefaultTemplates()
{
    const QString repository =
        QDir(zn::test::sourceDir(__FILE__)).filePath(QStringLiteral("../../../templates"));
    CopyFolder(repository + QStringLiteral("/defzt"),
               zn::client::AppInfo().AppPath + QStringLiteral("defzt"));
    zn::client::CurrentPrinterName() = zn::client::kPdfPrinterName;
}

// Answers the next template chooser with "预览" on its selected template.
inline void PreviewNextChoice()
{
    whenModal<zn::client::TfrmDanJuMuBanXuanZe>(
        [](zn::client::TfrmDanJuMuBanXuanZe* d) { d->btn3->click(); });
}

}  // namespace zn::test
