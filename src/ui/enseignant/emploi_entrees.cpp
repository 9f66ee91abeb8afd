// The timetable screen's writing side: who may change the timetable, and where each gesture on
// the agenda leads. A change of the weekly slot (every week) goes through the resource screen's
// slot form; a change of one lesson on one day, or a lesson added on one day, through the lesson
// change page. Both end with the screen re-reading the mirror.
#include "ui/enseignant/emploi.h"

#include "catalogue/ressources.h"
#include "regles/emploi/occurrences.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/enseignant/changement.h"
#include "ui/ressource/formulaire.h"

#include <QPushButton>

#include <algorithm>

namespace emploi {

namespace {

ressources::Droits droits_de(const std::optional<QSet<QString>>& droits) {
    if (!droits) return std::nullopt;
    QStringList liste(droits->cbegin(), droits->cend());
    liste.sort();
    return liste;
}

QString texte(const Json& ligne, std::string_view cle) { return valeurs::texte_ou_vide(ligne, cle); }

bool a_la_cle(const Json& ligne, const char* cle) { return ligne.is_object() && ligne.contains(cle); }

}  // namespace

void EcranEmploiDuTemps::_brancher_les_entrees() {
    connect(agenda, &calendrier::Agenda::choisi, this, &EcranEmploiDuTemps::_sur_choix);
    connect(agenda, &calendrier::Agenda::touche, this, &EcranEmploiDuTemps::changer_le_cours);
    connect(agenda, &calendrier::Agenda::ouvre, this, &EcranEmploiDuTemps::_sur_ouverture);
    connect(agenda, &calendrier::Agenda::cree, this, &EcranEmploiDuTemps::_sur_creation);
    connect(agenda, &calendrier::Agenda::ajoute, this, [this](const QString& date, const QString& heure) {
        const QDate jour = QDate::fromString(date.left(10), Qt::ISODate);
        ajouter_un_cours(jour.isValid() ? std::optional<QDate>(jour) : std::nullopt, heure);
    });
    connect(bouton_ajout, &QPushButton::clicked, this, [this] { ajouter_un_cours(); });
    _appliquer_droits();
}

bool EcranEmploiDuTemps::peut_changer() const {
    return !ressource.lecture_seule && ressource.modifiable_par(droits_de(droits));
}

void EcranEmploiDuTemps::_appliquer_droits() {
    ressource::EcranRessource::_appliquer_droits();
    // Run first by the resource screen's constructor, before the agenda exists.
    if (!agenda || !bouton_ajout) return;
    const bool peut = peut_changer();
    // Without the right the agenda offers no right-click menu at all.
    agenda->ecriture = peut;
    bouton_ajout->setVisible(peut);
}

QString EcranEmploiDuTemps::_creneau_de(const Json& cours) {
    if (a_la_cle(cours, "statut")) return texte(cours, "creneau");
    return texte(cours, "id");
}

void EcranEmploiDuTemps::_sur_choix(const Json& cours) {
    courant = _creneau_de(cours);
    selectionner(courant);
    _appliquer_droits();
    agenda->courant = texte(cours, "id");
    agenda->update();
}

void EcranEmploiDuTemps::_sur_ouverture(const Json& cours) {
    // A lesson that exists only on its day has no weekly slot to edit: its change page instead.
    if (a_la_cle(cours, "statut") && texte(cours, "creneau").isEmpty()) {
        changer_le_cours(cours);
        return;
    }
    _sur_choix(cours);
    modifier();
}

void EcranEmploiDuTemps::_sur_creation(const QString& jour, const QString& heure) {
    if (!peut_changer()) return;
    const int h = std::min(heure.left(2).toInt() + 1, 23);
    std::vector<std::pair<QString, QString>> valeurs{
        {QStringLiteral("jour"), jour},
        {QStringLiteral("heure_debut"), heure},
        {QStringLiteral("heure_fin"), QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0'))}};
    for (const char* quel : {"classe", "enseignant"}) {
        const auto trouve = _filtre.find(QString::fromLatin1(quel));
        if (trouve != _filtre.end() && !trouve->second.isEmpty()) valeurs.emplace_back(trouve->first, trouve->second);
    }
    _ouvrir_formulaire(Json());
    auto* f = formulaire_ouvert();
    if (!f) return;
    for (const auto& [cle, valeur] : valeurs) {
        const auto champ = std::find_if(ressource.champs.cbegin(), ressource.champs.cend(),
                                        [&](const ressources::Champ& c) { return c.cle == cle; });
        if (champ != ressource.champs.cend()) f->poser_valeur(*champ, json::utf8(valeur));
    }
}

void EcranEmploiDuTemps::nouveau(const QVariantMap& defauts) {
    // A row asked by another screen (values, or a row to open) keeps the resource screen's road.
    if (!defauts.isEmpty()) {
        ressource::EcranRessource::nouveau(defauts);
        return;
    }
    if (mode == QLatin1String("mois")) {
        _sur_creation(QStringLiteral("lundi"), QStringLiteral("08:00"));
        return;
    }
    const int rang = (reference.dayOfWeek() - 1) % calendrier::JOURS_MONTRES;
    _sur_creation(calendrier::JOURS.at(rang), QStringLiteral("08:00"));
}

void EcranEmploiDuTemps::changer_le_cours(const Json& cours) {
    if (!miroir || texte(cours, "date").isEmpty()) return;
    if (!peut_changer()) {
        // Without the right, a click only tells what changed on that lesson.
        const QString description = occurrences::description(cours);
        if (description.isEmpty()) return;
        QString matiere = texte(cours, "matiere_nom");
        if (matiere.isEmpty()) matiere = QStringLiteral("Cours");
        dire(matiere + QStringLiteral(" le ") + texte(cours, "date").left(10) + QStringLiteral(" : ") + description,
             QStringLiteral("info"));
        return;
    }
    _ouvrir_page(
        new emploi_souple::PageChangement({miroir, client, file}, cours, std::nullopt, QString(), QString(), this));
}

void EcranEmploiDuTemps::ajouter_un_cours(const std::optional<QDate>& jour, const QString& heure) {
    if (!miroir || !peut_changer()) return;
    QDate le_jour = jour.value_or(QDate());
    if (!jour || !jour->isValid()) {
        le_jour = reference;
        if (mode == QLatin1String("semaine")) {
            const QDate lundi = calendrier::lundi_de(reference);
            const QDate ce_jour = aujourdhui();
            le_jour = lundi <= ce_jour && ce_jour < lundi.addDays(calendrier::JOURS_MONTRES) ? ce_jour : lundi;
        }
    }
    const auto classe = _filtre.find(QStringLiteral("classe"));
    _ouvrir_page(new emploi_souple::PageChangement({miroir, client, file}, Json(), le_jour, heure,
                                                   classe != _filtre.end() ? classe->second : QString(), this));
}

void EcranEmploiDuTemps::_ouvrir_page(emploi_souple::PageChangement* page) {
    // One change page at a time: a new request replaces the open one without asking.
    if (page_changement && !page_changement->est_finie()) page_changement->close();
    page_changement = page;
    connect(page, &emploi_souple::PageChangement::fait, this, &EcranEmploiDuTemps::_sur_changement);
    connect(page, &emploi_souple::PageChangement::modifier_le_creneau, this, &EcranEmploiDuTemps::_modifier_le_creneau);
    page->open();
}

void EcranEmploiDuTemps::_modifier_le_creneau(const QString& identifiant) {
    if (page_changement && !page_changement->est_finie()) page_changement->reject();
    courant = identifiant;
    selectionner(identifiant);
    if (!miroir) return;
    if (const std::optional<Json> ligne = miroir->lire(QStringLiteral("creneaux"), identifiant);
        ligne && !ligne->empty())
        _ouvrir_formulaire(*ligne);
}

void EcranEmploiDuTemps::_sur_changement(const QString& message, bool differe) {
    Q_EMIT reseau(!differe, differe ? QStringLiteral("gardé sur ce poste") : QString());
    recharger();
    dire(message, differe ? QStringLiteral("alerte") : QStringLiteral("info"));
}

}  // namespace emploi
