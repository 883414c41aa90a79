#pragma once
// The stored properties a control exposes, as the form storage finds them.

#include <QMetaProperty>
#include <QObject>
#include <QStringList>

// Names of the object's properties that equal `name` without regard to case.
inline QStringList PropertiesLike(const QObject& object, const char* name)
{
    QStringList found;
    const QMetaObject* meta = object.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i)
        if (QString::fromLatin1(meta->property(i).name()).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            found << QString::fromLatin1(meta->property(i).name());
    return found;
}
