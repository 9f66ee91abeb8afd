#include "ui/widgets.h"

#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace widgets {

Bandeau::Bandeau(const QString& texte, const QString& ton_, const QString& action, QWidget* parent)
    : QFrame(parent), texte_(new QLabel(this)), bouton_(new QPushButton(action, this)) {
    setObjectName(QStringLiteral("Bandeau"));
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
        const theme::Theme& t = theme::Theme::actuel();
        const bool erreur = ton == QLatin1String("erreur");
        const bool alerte = ton == QLatin1String("alerte");
        const QString encre = erreur ? t.erreur : alerte ? t.alerte : t.texte_faible;
        const QString fond = erreur ? t.erreur_fond : alerte ? t.alerte_fond : t.fond_3;
        setStyleSheet(QStringLiteral("QFrame#Bandeau { background: %1; border-bottom: 1px solid %2; }"
                                     " QLabel, QPushButton { color: %3; background: transparent; border: none; }")
                          .arg(fond, t.bord, encre));
    }
    setVisible(!texte.isEmpty());
}

}  // namespace widgets
