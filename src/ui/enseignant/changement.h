// The lesson change page and its writer. The page changes one lesson on one day, or adds a
// lesson outside the weekly timetable; every row it creates, modifies or removes goes through the
// writer, which goes through the single write road (sent at once, or kept on the workstation and
// queued) and puts the row into the mirror in both cases, so that the agenda shows the gesture
// at once, offline included. One change per lesson per day: a lesson that already carries one
// opens on that change, with its removal only.
#pragma once

#include "socle/json.h"
#include "ui/kit/acces.h"
#include "ui/kit/modale.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTimeEdit;

namespace api::client {
class ClientApi;
}
namespace attente {
class FileDattente;
}
namespace miroir {
class Miroir;
}
namespace selecteur {
class Selecteur;
}

namespace emploi_souple {

class ApercuOccupation;

// The writer of one gesture of the page: made for the gesture, dropped after it.
class Ecriture {
    friend struct essai::Acces<Ecriture>;

public:
    Ecriture(api::client::ClientApi& client, attente::FileDattente& file, miroir::Miroir& miroir);

    // Creates one row; returns it as the mirror now keeps it (the server's record, or the local
    // row with its display fields and `_local`). The caller's body is not changed.
    Json creer(const QString& ressource, const Json& corps, const QString& libelle);
    // Modifies the row with the fields of `corps` (only those to change).
    void modifier(const QString& ressource, const QString& identifiant, const Json& corps, const QString& libelle);
    // Removes the row.
    void retirer(const QString& ressource, const QString& identifiant, const QString& libelle);

    api::client::ClientApi& client;
    attente::FileDattente& file;
    miroir::Miroir& miroir;
    // The writes that did not end with the server's row (or, for a removal, were not sent).
    int differes = 0;

private:
    // The display fields the server would compute, read from the mirror (only for the keys the
    // body carries with a value).
    Json _libelles(const Json& corps);
};

// What the page needs of its opener: the mirror, the API client (whose `ecole` is the school
// viewed) and the write queue.
struct Contexte {
    miroir::Miroir* miroir = nullptr;
    api::client::ClientApi* client = nullptr;
    attente::FileDattente* file = nullptr;
};

inline const QString HORS_LIGNE =
    QStringLiteral("Sans réseau : gardé sur ce poste, et envoyé au retour de la connexion.");
inline const QString LIBELLE_RETRAIT = QStringLiteral("Emploi du temps : changement retiré");
inline const QString LIBELLE_DEFAIT = QStringLiteral("Emploi du temps : changement défait");
inline const QString CHEVAUCHEMENT = QStringLiteral("Ce qui est proposé chevauche ce qui est déjà pris : ");
inline const QString SANS_FILE = QStringLiteral("Ce poste n'a ni file ni miroir : rien ne peut être enregistré.");
inline const QString DIMANCHE = QStringLiteral("L'école ne fait pas cours le dimanche.");
// After the holiday's reason: the class has no lesson that day.
inline const QString FERME_CE_JOUR = QStringLiteral(" : pas de cours ce jour-là.");
inline const QString RIEN_A_ECHANGER = QStringLiteral("Aucun autre cours de cette classe à échanger cette semaine.");

class PageChangement : public modale::Page {
    Q_OBJECT
    friend struct essai::Acces<PageChangement>;

public:
    PageChangement(const Contexte& contexte, const Json& occurrence = Json(), const std::optional<QDate>& jour = {},
                   const QString& heure = {}, const QString& classe = {}, QWidget* parent = nullptr);

    // Removes the rows, after a confirmation when `demander`.
    void retirer(const std::vector<Json>& lignes, bool demander = true);

    // ---- scenario view ----
    void choisir(const QString& cle);

    // ---- the lesson as it would take place, and the live help ----
    // The target lesson: `date` (ISO text), `heure_debut`, `heure_fin`, `enseignant`, `salle`,
    // `classe`.
    Json cible() const;
    // Recomputes the overlaps and the help of the chosen scenario; returns at once while the page
    // is being built.
    void actualiser();
    // The weekly slot the from-this-week fields describe.
    Json nouveau_creneau() const;

    // ---- the rows and the saving ----
    // The change rows of the chosen scenario, in writing order, or the reason to write none.
    std::variant<std::vector<Json>, QString> lignes_a_poser() const;
    void enregistrer();
    // A change of the lesson chosen and not saved is work not sent.
    QString travail_non_envoye() const override;

    Contexte ecran;
    miroir::Miroir* miroir = nullptr;
    Json occurrence;
    QDate jour;
    QString classe;
    std::optional<Json> creneau;
    QString ecole;
    std::optional<QStringList> annees_du_cours;
    std::vector<Json> creneaux_ecole;
    std::vector<Json> changements_ecole;
    std::vector<Json> enseignants;

    ApercuOccupation* apercu = nullptr;
    QPushButton* bouton_retirer = nullptr;
    QPushButton* bouton_creneau = nullptr;
    std::vector<Json> groupe_montre;

    QList<std::pair<QString, QPushButton*>> scenarios;
    QStackedWidget* pile = nullptr;
    QMap<QString, QWidget*> panneaux;
    QLabel* titre_apercu = nullptr;
    QLabel* conflits_texte = nullptr;
    std::vector<std::pair<QString, QString>> conflits;
    QPushButton* bouton_enregistrer = nullptr;
    QString scenario;
    QLineEdit* motif_annuler = nullptr;
    QListWidget* liste_remplacants = nullptr;
    QLineEdit* motif_remplacer = nullptr;
    selecteur::Selecteur* matiere_autre = nullptr;
    selecteur::Selecteur* enseignant_autre = nullptr;
    QLineEdit* motif_autre = nullptr;
    QDateEdit* date_deplacer = nullptr;
    QTimeEdit* debut_deplacer = nullptr;
    QTimeEdit* fin_deplacer = nullptr;
    QLineEdit* salle_deplacer = nullptr;
    QLineEdit* motif_deplacer = nullptr;
    QListWidget* liste_echange = nullptr;
    QLineEdit* motif_echanger = nullptr;
    selecteur::Selecteur* classe_ajout = nullptr;
    QDateEdit* date_ajout = nullptr;
    QTimeEdit* debut_ajout = nullptr;
    QTimeEdit* fin_ajout = nullptr;
    selecteur::Selecteur* matiere_ajout = nullptr;
    selecteur::Selecteur* enseignant_ajout = nullptr;
    QLineEdit* salle_ajout = nullptr;
    QLineEdit* motif_ajout = nullptr;
    // The from-this-week panel (only when the lesson's weekly slot is known): the Monday the new
    // slot starts on (invalid otherwise) and its fields.
    QDate lundi;
    QLabel* texte_a_partir = nullptr;
    QComboBox* jour_a_partir = nullptr;
    QTimeEdit* debut_a_partir = nullptr;
    QTimeEdit* fin_a_partir = nullptr;
    selecteur::Selecteur* matiere_a_partir = nullptr;
    selecteur::Selecteur* enseignant_a_partir = nullptr;
    QLineEdit* salle_a_partir = nullptr;
    // How many times the help was recomputed (the page being built aside).
    int actualisations = 0;

Q_SIGNALS:
    void fait(const QString& message, bool differe);
    void modifier_le_creneau(const QString& identifiant);

private:
    // The change rows written by the same gesture as `changement` (the change alone when it has no
    // group, or when no row read at opening shares it).
    std::vector<Json> _groupe_de(const Json& changement) const;
    void _montrer_le_changement(const Json& changement);
    // Ends the page after a written gesture: `fait`, then accept.
    void _finir(const QString& message, const Ecriture& ecriture);
    void _bouton_creneau();

    // ---- scenario view ----
    void _construire_les_scenarios(bool ajout);
    QWidget* _panneau(const QString& cle);
    QWidget* _panneau_annuler();
    QWidget* _panneau_remplacer();
    QWidget* _panneau_autre_cours();
    QWidget* _panneau_deplacer();
    QWidget* _panneau_echanger();
    QWidget* _panneau_ajouter();
    QWidget* _panneau_a_partir();
    void _sur_classe_ajout(int rang);
    std::vector<Json> _matieres() const;
    void _remplir_remplacants();

    // ---- the lesson as it would take place, and the live help ----
    // The other lesson chosen in the swap list; none while nothing (or the inert line) is current.
    std::optional<Json> _autre_de_l_echange() const;
    // The display names of the overlap sentences: the page's class, the given teacher.
    Json _noms(const QString& enseignant) const;
    void _aide_du_jour(const QDate& jour, const Json& cours, const std::optional<QString>& sauf_creneau = std::nullopt,
                       const QStringList& sauf_changements = {});
    // The same from the day's lessons and the display names already gathered for the check.
    void _aide_du_jour(const QDate& jour, const Json& cours, std::vector<Json> occupations, const Json& noms);
    void _actualiser_la_semaine();

    // ---- the rows and the saving ----
    void _enregistrer_les_changements();
    void _enregistrer_a_partir();

    // ---- field builders ----
    std::pair<QWidget*, QGridLayout*> _grille();
    static void _champ(QGridLayout* grille, int rang, int colonne, const QString& libelle, QWidget* widget,
                       int etendue = 1);
    QLineEdit* _motif();
    QDateEdit* _date(const QDate& jour);
    QTimeEdit* _heure(const Json& valeur);
    selecteur::Selecteur* _choix_matiere(const QString& valeur = {});
    selecteur::Selecteur* _choix_enseignant(const QString& valeur = {});
    QLineEdit* _salle(const QString& valeur = {});

    QString _heure_ajout;
    // The dated lessons of the class in the lesson's week, Monday to Saturday.
    std::vector<Json> _semaine;
};

}  // namespace emploi_souple
