#include "ui/Accessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QLabel>
#include <QRegularExpression>
#include <QWidget>

namespace {

const char* const kRoleProperty = "pelmorAccessibleRole";

// Every widget that was given a role gets an interface with it.
QAccessibleInterface* RoleFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(kRoleProperty);
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
}

} // namespace

QString AccessibleCaption(const QString& caption)
{
    static const QRegularExpression accelerator(QStringLiteral("\\s*\\(&[^)]\\)"));
    static const QRegularExpression lone(QStringLiteral("&(.)"));
    QString name = caption;
    name.remove(accelerator);
    name.replace(lone, QStringLiteral("\\1"));
    name = name.trimmed();
    if (name.endsWith(QLatin1Char(':')) || name.endsWith(QChar(0xFF1A)))
        name.chop(1);
    if (name.startsWith(QLatin1Char('<')))
        name.remove(0, 1);
    if (name.endsWith(QLatin1Char('>')))
        name.chop(1);
    return name.trimmed();
}

void NameControlsByCaption(QWidget* window)
{
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->accessibleName().isEmpty() && !button->text().isEmpty())
            button->setAccessibleName(AccessibleCaption(button->text()));
    for (QLabel* label : window->findChildren<QLabel*>()) {
        QWidget* buddy = label->buddy();
        if (!buddy)
            continue;
        const QString name = AccessibleCaption(label->text());
        if (label->accessibleName().isEmpty())
            label->setAccessibleName(name);
        if (buddy->accessibleName().isEmpty())
            buddy->setAccessibleName(name);
    }
}

void SetAccessibleRole(QWidget* window, QAccessible::Role role)
{
    static const bool installed = [] {
        QAccessible::installFactory(&RoleFactory);
        return true;
    }();
    (void)installed;
    window->setProperty(kRoleProperty, static_cast<int>(role));
}
