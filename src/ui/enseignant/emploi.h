// The timetable screen: the weekly slots of the school, read from the mirror only, unfolded on
// the real days of a day, a week or a month with their dated changes and the holidays, and drawn
// as an agenda instead of a table. Who is viewed (one class, one teacher or everybody) and when
// (the period around a reference day) are the screen's view state; every change of either
// redraws from the slots already loaded.
#pragma once

#include "regles/emploi/jours_de_cours.h"
#include "socle/horloge.h"
#include "socle/json.h"
#include "ui/enseignant/calendrier.h"
#include "ui/kit/acces.h"
#include "ui/kit/document.h"
#include "ui/kit/ecran.h"
#include "ui/ressource/ressource.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;

namespace api::client {
class ClientApi;
}

namespace selecteur {
class Selecteur;
}
namespace emploi_souple {
class PageChangement;
}

namespace emploi {

// What the document opener says when there is neither network nor a copy on this workstation.
inline const QString& DOCUMENT_SANS_RESEAU = document::HORS_LIGNE;

// Where the copy of a server document is kept: `dossier`/documents/<account fingerprint>/ and a
// name drawn from the request path and the school, so that two documents of equal title never
// share a copy.
QString copie_du_document(const QString& dossier, const QString& compte, const QString& chemin, const QString& ecole);

// The document road for the timetable's PDF: fetched through `client`, kept under the viewed
// school, shown in the PDF viewer (object name "ApercuPdf", titled `titre`); without network the
// kept copy is shown. Returns the empty text when a document is shown, otherwise the sentence to
// show: DOCUMENT_SANS_RESEAU, or "L'établissement a répondu : " and the server's reason.
QString ouvrir_document(QWidget* parent, api::client::ClientApi* client, const QString& dossier, const QString& chemin,
                        const QString& titre, const QString& compte);

// The clock that gives the screen and its agenda today and the current time; nullptr puts the
// system's back. Taken by each screen at its construction.
void poser_l_horloge(const horloge::Horloge* horloge);
const horloge::Horloge& horloge_de_l_ecran();

class EcranEmploiDuTemps : public ressource::EcranRessource {
    Q_OBJECT
    friend struct essai::Acces<EcranEmploiDuTemps>;

public:
    static inline const QString TITRE = QStringLiteral("Emploi du temps");

    EcranEmploiDuTemps(api::client::ClientApi* client, const capacites::Capacites* capacites,
                       cache::Cache* cache = nullptr, QWidget* parent = nullptr);

    // The class chooser is reached through the shell's accessor `choix_classe()`, by which the
    // workspace opens the timetable on a class.
    QComboBox* choix_classe() const override;
    QStringList classes() const override;
    selecteur::Selecteur* choix_enseignant = nullptr;
    std::vector<std::pair<QString, QPushButton*>> boutons_mode;  // jour, semaine, mois
    QPushButton* bouton_precedent = nullptr;
    QPushButton* bouton_aujourdhui = nullptr;
    QPushButton* bouton_suivant = nullptr;
    QLabel* periode = nullptr;
    QPushButton* bouton_pdf_agenda = nullptr;
    QPushButton* bouton_ics = nullptr;
    QPushButton* bouton_ajout = nullptr;
    calendrier::Legende* legende = nullptr;
    calendrier::Agenda* agenda = nullptr;
    // The change page opened last by this screen, finished or not; none once it is gone.
    QPointer<emploi_souple::PageChangement> page_changement;

    QString mode = QStringLiteral("semaine");
    QDate reference;
    // Redraws of the agenda since construction.
    int redessins = 0;
    // Weeks unfolded from the weekly slots since construction: a redraw unfolds only the weeks
    // it has not kept (a week move one, a return to a week seen none).
    int semaines_depliees = 0;

    // ---- what is shown ----
    std::vector<Json> cours_montres();

    // F5: what the screen is made of is read again beside the window (the slots, the tables they
    // name, the changes, classes, teachers, levels, holidays and years, the profile); when it is
    // what the last load read, the screen keeps everything it shows and draws nothing again.
    bool relire_la_page() override;
    // The F5s that found nothing new since construction.
    int relectures_sans_changement = 0;

    // ---- PDF and iCalendar of the view ----
    QString chemin_du_pdf() const;
    void ouvrir_pdf_de_la_vue();
    // The calendar file of the lessons shown; `impossibles`, when given, receives how many of them
    // it leaves out because they end before they start.
    QString contenu_ics(int* impossibles = nullptr);
    // Writes the file to `chemin` (its extension made ".ics"), or to the file the person chooses.
    void exporter_ics(const std::optional<QString>& chemin = std::nullopt);

    // ---- rights and lesson-change entry points (emploi_entrees.cpp) ----
    // Whether the account may change the timetable (the right `scolarite`; everybody when no
    // rights are known).
    bool peut_changer() const;
    // "Nouveau" and the command `nouveau`: a new weekly slot on the viewed weekday at 08:00.
    void nouveau(const QVariantMap& defauts = {}) override;
    void changer_le_cours(const Json& cours);
    void ajouter_un_cours(const std::optional<QDate>& jour = std::nullopt, const QString& heure = {});

    QDate aujourdhui() const;

protected:
    void peupler(const ecran::Demande& demande) override;

private:
    void _brancher_les_entrees();
    // Fills a chooser with everybody, then `premier` (id, label) when given, then the rows of `nom`.
    void _remplir(selecteur::Selecteur* choix, const QString& nom, const QString& cle, const QString& tous,
                  const QString& ecole, const std::pair<QString, QString>& premier = {});
    // The teacher row of the account's profile (kept in the mirror, else in the read cache) and
    // its name; empty for an account that is no teacher.
    std::pair<QString, QString> _moi() const;
    QStringList annees_lues() const;
    const horloge::Horloge* horloge_;
    bool table_a_refaire_ = false;
    // A mark of the mirror's rows the last load was made of (read before them: a write in
    // between makes the next F5 load again), and the one an F5 just read for the load it asks.
    std::optional<QByteArray> _empreinte_chargee;
    std::optional<QByteArray> _empreinte_lue_avant;
    QByteArray _empreinte();
    // The weeks already unfolded, by Monday, for the slots, changes and viewer they were made of.
    std::map<QDate, std::vector<Json>> _semaines;
    // The copy to show of each week unfolded by the last `_deplier`, made beside the window with
    // it: the kept week is then not copied on the window thread for the agenda.
    std::map<QDate, std::vector<Json>> _copies_a_montrer;
    std::map<QString, QString> _filtre_des_semaines;
    std::vector<Json> _changements_des_semaines;
    std::vector<Json> _lignes_des_semaines;
    // The slots were read again: the kept weeks are checked against them at the next redraw and
    // kept when nothing they were made of changed (an F5 with nothing new unfolds nothing).
    bool _semaines_a_verifier = false;
    // The school's classes in their order, its lesson changes, and the holidays of who is viewed
    // (by class, "" for everybody), read once per load.
    std::optional<std::vector<Json>> _classes_lues;
    std::optional<std::vector<Json>> _changements_lus;
    std::map<QString, std::vector<Json>> _conges_lus;

    selecteur::Selecteur* _choix_classe = nullptr;
    // Who is viewed: empty for everybody, else ("classe", id) or ("enseignant", id).
    std::map<QString, QString> _filtre;
    bool _filtre_pose = false;
    std::optional<QString> _annee_calee;
    bool _cale_sur_une_archive = false;

    // ---- who and when ----
    void _remplir_filtres();
    void _sur_filtre(const QString& quel);
    void _changer_mode(const QString& mode_voulu);
    void _naviguer(int sens);
    void _aller(const QDate& jour);
    QString _libelle_periode() const;
    void _filtrer(const QString& texte) override;

    // ---- what is shown ----
    void _caler_sur_l_annee(const ecran::Demande& demande);
    std::vector<Json> _changements();
    // The dated lessons of the week beginning on `lundi` (Monday to Sunday), kept per week.
    const std::vector<Json>& _semaine(const QDate& lundi, const std::vector<Json>& changements);
    // What the weeks of who is viewed are unfolded from: a copy, which any thread may read.
    struct Depliage {
        std::vector<Json> gardes, changements, lignes;
        std::optional<QStringList> portee;
        QString enseignant;
        // The years' days: a slot's lesson only on a day its year holds.
        jours_de_cours::Calendrier jours;
        std::vector<Json> semaine(const QDate& lundi) const;
    };
    Depliage _depliage(const std::vector<Json>& changements) const;
    // Unfolds the weeks of `lundis` not kept yet, beside the window, and keeps them.
    void _deplier(const std::vector<QDate>& lundis, const std::vector<Json>& changements);
    // Counts the times the kept weeks were dropped, and what they were unfolded from since.
    long long _version_des_semaines = 0;
    std::shared_ptr<const Depliage> _depliage_garde;
    // Forgets the classes, changes and holidays read, which are read again; the kept weeks are
    // checked at the next redraw against the slots and changes read again.
    void _oublier_les_semaines();
    std::vector<Json> _conges_regardes();
    std::vector<Json> _conges_a_lire();
    void _preciser_agenda();

    // ---- legend ----
    void _poser_la_legende();
    void _choisir_la_classe(const QString& identifiant);

    // ---- PDF and iCalendar of the view ----
    QString _qui_regarde() const;
    QString _fuseau() const;

    // ---- drawing ----
    void _dessiner_tableau() override;
    const std::vector<Json>& _classes_ordonnees();
    QHash<QString, int> _rangs_des_classes();
    // "21 h 55", "2 h": the total of end minus start of the lessons in hours and minutes (an
    // unreadable time counts 0 minutes).
    static QString _heures(const std::vector<Json>& cours);

    // ---- rights and lesson-change entry points (emploi_entrees.cpp) ----
    void _appliquer_droits() override;
    // The weekly slot a lesson comes from: a dated lesson's `creneau`, a slot row's own `id`.
    static QString _creneau_de(const Json& cours);
    void _sur_choix(const Json& cours);
    void _sur_ouverture(const Json& cours);
    void _sur_creation(const QString& jour, const QString& heure);
    void _ouvrir_page(emploi_souple::PageChangement* page);
    void _modifier_le_creneau(const QString& identifiant);
    void _sur_changement(const QString& message, bool differe);
};

// The factory the workspace opens `emploi_du_temps` with when the instance serves `creneaux`.
ecran::Fabrique fabrique();

}  // namespace emploi
