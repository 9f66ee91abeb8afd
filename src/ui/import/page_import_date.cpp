// The import page's enrolment day: a pupil list imported into a year already begun is enrolled on
// a day the page asks (the year's first day until changed), and a file with a « Date
// d'inscription » column is read line by line, the day asked standing for its empty cells. The
// explanation above the preview says that day, where a list of a year not begun reads « la
// rentrée ».
#include "ui/import/page_import.h"

#include "socle/jour_de_l_ecole.h"
#include "socle/litteral.h"
#include "socle/valeurs.h"
#include "ui/kit/gestes_champs.h"
#include "ui/kit/selecteur.h"

#include <QLabel>
#include <QSignalBlocker>

namespace page_import {

namespace {

using litteral::u;

QDate jour_de(const Json& ligne, const char* cle) {
    return QDate::fromString(valeurs::texte_ou_vide(ligne, cle).left(10), Qt::ISODate);
}

QString jma(const QDate& d) { return d.toString(u("dd/MM/yyyy")); }

// The day field of the page: Tab goes on to the next control rather than through the day's
// sections (typed digits walk them, and ← → reach each one).
class ChampDInscription : public gestes_champs::ChampDuJour {
public:
    using ChampDuJour::ChampDuJour;

protected:
    bool focusNextPrevChild(bool suivant) override { return QWidget::focusNextPrevChild(suivant); }
};

}  // namespace

std::optional<QDate> PageImport::jour_d_inscription() const {
    if (!choix_date || choix_date->isHidden()) return std::nullopt;
    return choix_date->date();
}

bool PageImport::colonne_de_date_lue() const {
    for (auto i = association.cbegin(); i != association.cend(); ++i)
        if (i.value() == u("date_inscription")) return true;
    return false;
}

QString PageImport::phrase_de_l_inscription() const {
    const std::optional<QDate> jour = jour_d_inscription();
    if (!jour) return {};
    if (tableau_lu && colonne_de_date_lue())
        return u("Chaque élève est inscrit au jour de sa colonne « Date d'inscription », le ") + jma(*jour) +
               u(" quand elle est vide : il doit les mois depuis ce jour.");
    return u("Les élèves de la liste sont inscrits le ") + jma(*jour) + u(" : ils doivent les mois depuis ce jour.");
}

void PageImport::_poser_le_champ_de_date() {
    etiquette_date = new QLabel(u("Inscrits le"), this);
    etiquette_date->setProperty("role", u("discret"));
    choix_date = new ChampDInscription(jour_de_l_ecole::aujourdhui(), this);
    choix_date->setObjectName(QStringLiteral("choix_date"));
    choix_date->setCalendarPopup(true);
    choix_date->setDisplayFormat(u("dd/MM/yyyy"));
    etiquette_date->setBuddy(choix_date);
    // Typed digits write the day (a click readies its first section, a whole typed date is
    // taken); the file is judged again once the day is whole, never on a day the keys pass by.
    gestes_champs::saisir_apres_un_clic(choix_date);
    gestes_champs::lire_la_date_tapee(choix_date);
    choix_date->setKeyboardTracking(false);
    gestes_champs::lire_la_date_entiere(choix_date, [this] { relire(); });
    // No taller than the year's chooser beside it: the row keeps its height.
    choix_date->setMaximumHeight(choix_annee->sizeHint().height());
    etiquette_date->hide();
    choix_date->hide();
}

void PageImport::_proposer_la_date() {
    const importation::Descripteur* d = classe_moteur();
    const bool eleves = d && d->type_import && d->type_import->code == u("eleves");
    QString choisie;
    if (choix_annee && choix_annee->currentIndex() >= 0) choisie = choix_annee->currentData().toString();
    const QString an = choisie.isEmpty() ? annee_ouverte : choisie;
    const std::optional<Json> annee = eleves && connu ? connu->annee(an) : std::nullopt;
    const QDate debut = annee ? jour_de(*annee, "date_debut") : QDate();
    const QDate fin = annee ? jour_de(*annee, "date_fin") : QDate();
    // The engine's own reckoning: a year whose first day is past has begun.
    const bool commencee = debut.isValid() && debut < jour_de_l_ecole::aujourdhui();
    {
        const QSignalBlocker bloque(choix_date);
        if (commencee) {
            choix_date->setDateRange(debut, fin.isValid() && fin >= debut ? fin : debut.addYears(1));
            choix_date->setDate(debut);
        }
    }
    etiquette_date->setVisible(commencee);
    choix_date->setVisible(commencee);
    _expliquer();
}

void PageImport::_expliquer() {
    const importation::Descripteur* d = classe_moteur();
    if (!d || !d->type_import) return;
    const QString phrase = phrase_de_l_inscription();
    explication->setText(phrase.isEmpty() ? d->type_import->description : phrase);
}

}  // namespace page_import
