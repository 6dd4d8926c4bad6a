#pragma once

#include <QString>

// Qt's own texts (the standard buttons, the file dialogs, the calendar) in Chinese: Qt's
// translation "qtbase_zh_CN" from the folder the Qt installation names for its translations
// (on Debian the package qt6-translations-l10n fills it), and the Chinese locale for dates.
// Call once after the application object exists. False when the translation was not found;
// the program then shows Qt's English texts and logs a warning.
bool LoadQtChineseTranslations();

// Where LoadQtChineseTranslations looks.
QString QtTranslationsFolder();
