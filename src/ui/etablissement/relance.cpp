/*
 * Lays out the reminder page and turns its state into a list of enrolments and a text. The
 * constructor picks the starting option from whether a row was chosen; sending then checks the
 * text, emits the signal and closes the page.
 */
#include "ui/etablissement/relance.h"

#include "ui/kit/ecran.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QVBoxLayout>

namespace ui::relance {

// The parameters are moved from, so the body below reads the members `choisie` and `toutes`
// instead.
Relance::Relance(QList<Famille> choisie_, QList<Famille> toutes_, QWidget* parent)
    : modale::Page(QStringLiteral("Relancer les familles"),
                   QStringLiteral("Une notification dans l'application, à chaque tuteur rattaché."), parent),
      choisie(std::move(choisie_)),
      toutes(std::move(toutes_)) {
    // Without a chosen row, the first option is disabled and the second one starts ticked.
    const bool une_ligne = !choisie.isEmpty();
    option_choisie = new QRadioButton(une_ligne ? QStringLiteral("La ligne choisie : ") + choisie.first().second
                                                : QStringLiteral("La ligne choisie"),
                                      this);
    option_choisie->setEnabled(une_ligne);
    option_toutes = new QRadioButton(QStringLiteral("Toutes les familles affichées (") +
                                         QString::number(distinctes().size()) + QLatin1Char(')'),
                                     this);
    auto* groupe = new QButtonGroup(this);
    groupe->setExclusive(true);
    groupe->addButton(option_choisie);
    groupe->addButton(option_toutes);
    (une_ligne ? option_choisie : option_toutes)->setChecked(true);

    QLabel* titre_message = ecran::EcranMetier::discret(QStringLiteral("Message"));
    message = new QPlainTextEdit(this);
    message->setPlainText(MESSAGE);
    message->setFixedHeight(90);
    corps->addWidget(option_choisie);
    corps->addWidget(option_toutes);
    corps->addWidget(titre_message);
    corps->addWidget(message);
    // The page is taller than its few fields: the room left over goes below them, not between a
    // label and its field.
    corps->addStretch(1);

    bouton_annuler = bouton(QStringLiteral("Annuler"));
    connect(bouton_annuler, &QPushButton::clicked, this, [this] { reject(); });
    bouton_envoyer = bouton(QStringLiteral("Envoyer la relance"), QStringLiteral("principal"));
    connect(bouton_envoyer, &QPushButton::clicked, this, [this] { valider(); });
}

// Keeps the first occurrence of each identifier and the order of the rows: A, B, A gives A, B. Its
// size is also the count shown in the second option.
QStringList Relance::distinctes() const {
    QStringList ids;
    QSet<QString> vues;
    for (const Famille& f : toutes)
        if (!vues.contains(f.first)) {
            vues.insert(f.first);
            ids << f.first;
        }
    return ids;
}

QStringList Relance::inscriptions() const {
    // The list is tested as well, since first() must not be called on an empty one.
    if (option_choisie->isChecked() && !choisie.isEmpty()) return {choisie.first().first};
    return distinctes();
}

void Relance::valider() {
    // A message made only of spaces counts as empty and leaves the page open.
    const QString texte = message->toPlainText().trimmed();
    if (texte.isEmpty()) {
        dire(MESSAGE_REQUIS);
        return;
    }
    // Emitted before the page is accepted, while its option and text are still there to read.
    Q_EMIT envoyer(inscriptions(), texte);
    accept();
}

}  // namespace ui::relance
