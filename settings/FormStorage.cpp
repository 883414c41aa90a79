#include "settings/FormStorage.h"

#include "settings/ProfileFile.h"
#include "settings/ScreenPixels.h"
#include "settings/StoredValue.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace vellumark {

namespace {

// The property type that holds a value of the choice's type.
int MetaTypeOf(ChoiceType type)
{
    switch (type) {
    case ChoiceType::Flag:
        return QMetaType::Bool;
    case ChoiceType::Text:
    case ChoiceType::Path:
        return QMetaType::QString;
    case ChoiceType::WholeNumber:
    case ChoiceType::Colour:
    case ChoiceType::Named:
        return QMetaType::Int;
    case ChoiceType::Number:
        return QMetaType::Double;
    }
    return QMetaType::UnknownType;
}

ChoiceValue ChoiceValueOf(ChoiceType type, const QVariant& value)
{
    switch (type) {
    case ChoiceType::Flag:
        return ChoiceValue(std::in_place_type<bool>, value.toBool());
    case ChoiceType::Text:
    case ChoiceType::Path:
        return ChoiceValue(std::in_place_type<std::string>, value.toString().toStdString());
    case ChoiceType::WholeNumber:
    case ChoiceType::Colour:
    case ChoiceType::Named:
        return ChoiceValue(std::in_place_type<int32_t>, value.toInt());
    case ChoiceType::Number:
        return ChoiceValue(std::in_place_type<double>, value.toDouble());
    }
    return {};
}

QVariant VariantOf(const ChoiceValue& value)
{
    return std::visit(
        [](const auto& held) {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::string>)
                return QVariant(QString::fromStdString(held));
            else if constexpr (std::is_same_v<Held, int32_t>)
                return QVariant(static_cast<int>(held));
            else
                return QVariant(held);
        },
        value);
}

// A name that matches exactly wins over one that matches without regard to case.
QObject* FindComponent(QWidget* window, const QString& name)
{
    QObject* match = nullptr;
    for (QObject* child : window->findChildren<QObject*>()) {
        const QString childName = child->objectName();
        if (childName == name)
            return child;
        if (!match && childName.compare(name, Qt::CaseInsensitive) == 0)
            match = child;
    }
    return match;
}

std::optional<QMetaProperty> FindProperty(const QObject* component, const QString& name)
{
    const QMetaObject* meta = component->metaObject();
    std::optional<QMetaProperty> match;
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QString propertyName = QString::fromLatin1(property.name());
        if (propertyName == name)
            return property;
        if (!match && propertyName.compare(name, Qt::CaseInsensitive) == 0)
            match = property;
    }
    return match;
}

// A [TForm1] key names the control and its property, joined by "_".
std::pair<QString, QString> ControlAndProperty(const StampChoice& choice)
{
    const QString key = QString::fromLatin1(choice.key.data(), static_cast<qsizetype>(choice.key.size()));
    const qsizetype underscore = key.indexOf(QLatin1Char('_'));
    return {key.left(underscore), key.mid(underscore + 1)};
}

std::string FourNumbers(int a, int b, int c, int d)
{
    return QStringLiteral("%1,%2,%3,%4").arg(a).arg(b).arg(c).arg(d).toStdString();
}

} // namespace

struct TFormStorage::StoredProperty {
    const StampChoice* choice;
    QPointer<QObject> component;
    QMetaProperty property;

    std::string_view Key() const { return choice->key; }

    // The control's current value as it is written to the file.
    std::string StoredForm() const
    {
        return StoredText(*choice, ChoiceValueOf(choice->type, property.read(component)));
    }

    // The value to set for a text read from the file; nothing when the text
    // leaves the control as it is.
    std::optional<QVariant> Decode(const std::string& text) const
    {
        if (const auto value = ReadStoredText(*choice, text))
            return VariantOf(*value);
        return std::nullopt;
    }
};

TFormStorage::TFormStorage(QWidget* window, std::span<const StampChoice> choices, ErrorReporter reportError)
    : QObject(window), window_(window), reportError_(std::move(reportError)), properties_(Bind(window, choices))
{
    setObjectName(QStringLiteral("FormStorage1"));
    for (const StampChoice& choice : choices) {
        const auto [component, property] = ControlAndProperty(choice);
        storedProps_ << component + QLatin1Char('.') + property;
    }
    window->installEventFilter(this);
#ifndef QT_NO_SESSIONMANAGER
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::commitDataRequest, this, [this] { SaveSettings(); });
#endif
}

TFormStorage::~TFormStorage() = default;

QString TFormStorage::IniSection() const
{
    if (!window_)
        return QString();
    const QString className = QString::fromLatin1(window_->metaObject()->className());
    const qsizetype colons = className.lastIndexOf(QLatin1String("::"));
    return colons < 0 ? className : className.mid(colons + 2);
}

std::string TFormStorage::IniFilePath() const { return ProfileFilePath(IniFileName().toStdString()); }

std::vector<TFormStorage::StoredProperty> TFormStorage::Bind(QWidget* window, std::span<const StampChoice> choices)
{
    std::vector<StoredProperty> properties;
    for (const StampChoice& choice : choices) {
        const auto [componentName, propertyName] = ControlAndProperty(choice);
        QObject* component = FindComponent(window, componentName);
        if (!component)
            continue;
        const auto property = FindProperty(component, propertyName);
        if (!property || !property->isReadable() || !property->isWritable())
            continue;
        if (property->metaType().id() != MetaTypeOf(choice.type))
            continue;
        properties.push_back({&choice, component, *property});
    }
    return properties;
}

void TFormStorage::SetDefaults(QWidget* window, std::span<const StampChoice> choices)
{
    for (const StoredProperty& entry : Bind(window, choices))
        entry.property.write(entry.component, VariantOf(DefaultOf(*entry.choice)));
}

bool TFormStorage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        // A Show the window system sends when the window is de-iconified is
        // no showing of the window.
        if (event->type() == QEvent::Show && !event->spontaneous())
            RestoreSettings();
        else if (event->type() == QEvent::Close && (!closeQuery_ || closeQuery_()))
            SaveSettings();
    }
    return QObject::eventFilter(watched, event);
}

void TFormStorage::RestoreSettings()
{
    if (!window_)
        return;
    saved_ = false;
    try {
        const std::string path = IniFilePath();
        const ProfileSection section = ProfileSection::Load(path, IniSection().toStdString());
        if (DecodeWholeNumber(section.ReadString("FormVersion", "")) >= Version()) {
            RestoreState(DecodeWholeNumber(section.ReadString("ShowCmd", "")));
            restored_ = true;
            restoring_ = true;
            // Before the choices, so that the handlers those run see them.
            for (const StoredSection& extra : sections_)
                extra.restore(ProfileSection::Load(path, extra.name));
            RestoreChoices(section);
            restoring_ = false;
        }
    } catch (const std::exception& e) {
        restoring_ = false;
        Report(QString::fromStdString(e.what()));
    }
    // The maximized position (minus the sizing frame) is taken from the
    // frame when the keys are written, as only then is the frame known.
    restored_ = true;
}

void TFormStorage::RestoreState(int showCmd)
{
    QWidget* window = window_;
    const Qt::WindowStates normal =
        window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    switch (showCmd) {
    case 2:
    case 6:
    case 7:
        window->setWindowState(normal);
        // Minimizing during the first show would be undone by it; the event
        // loop runs the request once start-up has finished.
        QTimer::singleShot(0, window, [window] { window->showMinimized(); });
        break;
    case 3:
        window->setWindowState(normal | Qt::WindowMaximized);
        break;
    default:
        window->setWindowState(normal);
        break;
    }
}

void TFormStorage::RestoreProperty(const StoredProperty& entry, const ProfileSection& section)
{
    try {
        if (!entry.component)
            return;
        const std::string text = section.ReadString(entry.Key(), entry.StoredForm());
        if (const auto value = entry.Decode(text))
            entry.property.write(entry.component, *value);
    } catch (...) {
        // A choice that cannot be set keeps the control's value, in silence.
    }
}

void TFormStorage::WriteKeys(ProfileText& text) const
{
    const std::string section = IniSection().toStdString();
    const auto write = [&](const std::string& key, const std::string& value) { text.WriteString(section, key, value); };
    QWidget* window = window_;

    const Qt::WindowStates state = window->windowState();
    const bool minimized = state.testFlag(Qt::WindowMinimized);
    const bool maximized = state.testFlag(Qt::WindowMaximized);
    // 2 is "restore to maximized": minimized from the maximized state.
    const int flags = minimized && maximized ? 2 : 0;
    const int showCmd = minimized ? 2 : maximized ? 3 : 1;

    const int pixelsPerInch = ScreenPixelsPerInch();
    const QSize screenSize = ScreenPixelSize();
    const QString sizeSuffix = QStringLiteral("(%1x%2)").arg(screenSize.width()).arg(screenSize.height());

    // The frame's margins around the client area; the sizing frame is the
    // left and bottom border (the top one holds the title bar).
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const int marginLeft = client.left() - frame.left();
    const int marginTop = client.top() - frame.top();
    const int marginRight = frame.right() - client.right();
    const int marginBottom = frame.bottom() - client.bottom();
    // The minimized position is not known here.
    const std::string minMaxPos = FourNumbers(-1, -1, -marginLeft, -marginBottom);

    QRect normal = window->normalGeometry();
    if (!normal.isValid())
        normal = client;
    normal.adjust(-marginLeft, -marginTop, marginRight, marginBottom);
    const std::string normPos =
        FourNumbers(normal.left(), normal.top(), normal.left() + normal.width(), normal.top() + normal.height());

    write("FormVersion", EncodeWholeNumber(Version()));
    write("Flags", EncodeWholeNumber(flags));
    write("ShowCmd", EncodeWholeNumber(showCmd));
    write("PixelsPerInch", EncodeWholeNumber(pixelsPerInch));
    write("MinMaxPos" + sizeSuffix.toStdString(), minMaxPos);
    write("MinMaxPos", minMaxPos);
    write("NormPos" + sizeSuffix.toStdString(), normPos);
    write("NormPos", normPos);
    write("Visible", destroying_ ? "1" : "0");

    WriteChoices(text);
    for (const StoredSection& extra : sections_)
        extra.write(text);
}

void TFormStorage::WriteChoices(ProfileText& text, ChoicesFile file) const
{
    const std::string section = IniSection().toStdString();
    for (const StoredProperty& entry : properties_) {
        if (!entry.component || !entry.choice->KeptIn(file))
            continue;
        const std::string value = entry.StoredForm();
        if (value.empty() && !IsText(entry.choice->type))
            continue;
        text.WriteString(section, entry.Key(), value);
    }
}

void TFormStorage::RestoreChoices(const ProfileSection& section, ChoicesFile file)
{
    const bool wasRestoring = restoring_;
    restoring_ = true;
    for (const StoredProperty& entry : properties_) {
        if (entry.choice->KeptIn(file))
            RestoreProperty(entry, section);
    }
    restoring_ = wasRestoring;
}

void TFormStorage::AddStoredSection(StoredSection section) { sections_.push_back(std::move(section)); }

void TFormStorage::SaveSettings()
{
    if (!restored_ || !window_)
        return;
    try {
        const std::string path = IniFilePath();
        ProfileText text = ProfileText::LoadForWriting(path);
        WriteKeys(text);
        text.Save(path);
        saved_ = true;
    } catch (const std::exception& e) {
        Report(QString::fromStdString(e.what()));
    }
}

void TFormStorage::WindowDestroying()
{
    if (!window_)
        return;
    window_->removeEventFilter(this);
    if (!saved_) {
        destroying_ = true;
        SaveSettings();
        destroying_ = false;
    }
    // The window is going: nothing more is restored or saved.
    window_ = nullptr;
}

void TFormStorage::Report(const QString& message) const
{
    if (reportError_)
        reportError_(message);
}

} // namespace vellumark
