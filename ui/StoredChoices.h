#pragma once
// The window's choices that are remembered from one start to the next,
// component and property joined by ".", in the order their keys are read and
// written. The window hands this list to its form storage, and the files of
// choices take the stamp's part of it.

#include <QString>
#include <QStringList>

namespace vellumark {

inline QStringList StoredChoices()
{
    static const char* const entries[] = {
        "CheckBox2.Checked",
        "CheckBox3.Checked",
        "CheckBox4.Checked",
        "CheckBox5.Checked",
        "DirectoryEdit1.Text",
        "Edit1.Text",
        "Edit2.Text",
        "Edit3.Text",
        "FontComboBox1.FontName",
        "RadioButton1.Checked",
        "RadioButton2.Checked",
        "RxSlider1.Value",
        "RxSpinEdit1.Value",
        "RxSpinEdit2.Value",
        "CheckBox1.Checked",
        "ColorComboBox1.ColorValue",
        "ColorComboBox2.ColorValue",
        "CheckBox6.Checked",
    };
    QStringList list;
    for (const char* entry : entries)
        list << QString::fromLatin1(entry);
    return list;
}

// The stored choices that a file of choices leaves out, saving and loading:
// the folder box (the folder and its mask) says where the photos are and
// "Stretch Image" how the preview shows them, neither how a photo is stamped.
inline QStringList ChoicesNotInFiles()
{
    return {QStringLiteral("DirectoryEdit1.Text"), QStringLiteral("CheckBox1.Checked")};
}

} // namespace vellumark
