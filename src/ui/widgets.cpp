#include "ui/widgets.h"

#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

Bandeau::Bandeau(const QString& texte, const QString& ton_, const QString& action, QWidget* parent)
    : QFrame(parent), texte_(new QLabel(this)), bouton_(new QPushButton(action, this)) {
    setFixedHeight(HAUTEUR);
    auto* disposition = new QHBoxLayout(this);
    disposition->setContentsMargins(14, 0, 8, 0);
    disposition->setSpacing(10);
    texte_->setTextFormat(Qt::PlainText);
    texte_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    disposition->addWidget(texte_, 1);
    bouton_->setFlat(true);
    bouton_->setCursor(Qt::PointingHandCursor);
    bouton_->setVisible(!action.isEmpty());
    disposition->addWidget(bouton_);
    connect(bouton_, &QPushButton::clicked, this, &Bandeau::declenche);
    poser(texte, ton_);
}

void Bandeau::poser(const QString& texte, const QString& ton_) {
    texte_complet_ = texte;
    texte_->setText(texte);
    texte_->setToolTip(texte);
    if (ton_ != ton) {
        ton = ton_;
        const Theme& theme = Theme::actuel();
        const QColor encre = ton == QLatin1String("erreur") ? theme.erreur : theme.texte_faible;
        const QColor fond = ton == QLatin1String("erreur") ? theme.erreur_fond : theme.fond_2;
        setStyleSheet(QStringLiteral("Bandeau { background: %1; border-bottom: 1px solid %2; }"
                                     " QLabel, QPushButton { color: %3; }")
                          .arg(fond.name(), theme.bord.name(), encre.name()));
    }
    setVisible(!texte.isEmpty());
}
