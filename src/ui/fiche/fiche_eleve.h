// The pupil's record window: the record the server computes (read cache when no answer came, the
// mirror's rebuilt record when nothing was kept or when the server refused), drawn as a head
// (photo, name, state, identifiers, links to the class and the guardian), four tabs and a footer
// of actions. It writes nothing but issuing an official document; everything else (changing the
// pupil, taking a payment, following a link, showing a PDF) is asked of its opener by signal.
#pragma once

#include "api/client.h"
#include "api/enseignant.h"
#include "regles/series/series.h"
#include "socle/json.h"
#include "ui/fiche/fiche_decrite.h"
#include "ui/kit/cartes.h"
#include "ui/kit/modale.h"
#include "ui/kit/tableau.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QMenu;
class QPixmap;
class QPushButton;
class QResizeEvent;
class QShowEvent;
class QTabWidget;

namespace cache {
class Cache;
}
namespace miroir {
class Miroir;
}
namespace vignettes {
class Vignettes;
}
namespace widgets {
class Carte;
class Pastille;
}  // namespace widgets

namespace fiche {

// Width of the record windows, side of the head's photo, most rows of a record's list, the server's
// tone words to the kit's tones, and what the window says of a record read from the cache: those
// of every record window (`fiche_decrite.h`).
using fiche_decrite::COTE_PHOTO;
using fiche_decrite::DU_CACHE;
using fiche_decrite::LARGEUR;
using fiche_decrite::MAX_LIGNES;
using fiche_decrite::TONS;

// What the window says of a record rebuilt from the mirror, and of issuing without network.
inline const QString DU_MIROIR =
    QStringLiteral("Sans réseau : ce que le poste sait. Les dates limites et les moyennes demandent le serveur.");
inline const QString DELIVRER_SANS_RESEAU =
    QStringLiteral("Sans réseau : un document délivré prend son numéro au serveur. Réessayez quand la ligne sera là.");
// What the record says when read on a school of the group the pupil left.
inline const QString LU_D_UNE_ECOLE_QUITTEE = QStringLiteral(
    "Parti de cette école pour une autre du groupe : sa fiche s'y lit sans s'y modifier ; ce qu'il y doit s'y "
    "encaisse.");
inline const QString CHEMIN_DOCUMENTS = QStringLiteral("/ressources/documents-delivres/");
inline const QString SANS_ECHEANCIER = QStringLiteral(
    "Sans réseau, l'échéancier refait sur ce poste : sa scolarité et ses versements. Le détail du serveur revient "
    "avec le réseau.");

// The text of a server value: "" for null, a text as it is, 12 -> "12", 12.0 -> "12.0",
// true -> "True".
QString _texte(const Json& valeur);
// An amount read for a person, then a space and the currency symbol (0 for null or empty).
QString _montant(const Json& valeur);
// The trimmed text of a value, or the em dash when nothing is left.
QString _ou_tiret(const Json& valeur);

// The record of the same shape rebuilt from the mirror (none allowed) and the pupil's row: the
// schedule, what is left and the credit over his open-year enrolments the copy holds (null when
// it holds none); what only the server computes (results, unjustified hours) is null.
Json depuis_le_miroir(miroir::Miroir* miroir, const Json& ligne);

class FicheEleve : public modale::Page {
    Q_OBJECT
public:
    // Builds the window from the opener's row; loads nothing.
    FicheEleve(const Json& ligne, api::client::ClientApi* client, cache::Cache* cache, miroir::Miroir* miroir,
               std::optional<QSet<QString>> droits = std::nullopt, QWidget* parent = nullptr);

    // Reads the record (server, read cache, then mirror) and draws it.
    void charger();
    // F5 reads the record again.
    bool relire_la_page() override {
        charger();
        return true;
    }
    // The documents the record says can be issued now, in its order.
    QList<Json> documents_possibles() const;
    // Issues one document on the server at once (never queued) and asks for its PDF.
    void delivrer(const QString& type_document, const QString& libelle);

    const Json ligne;
    api::client::ClientApi* const client;
    cache::Cache* const cache;
    miroir::Miroir* const miroir;
    const std::optional<QSet<QString>> droits;
    const QString identifiant;
    vignettes::Vignettes* vignettes = nullptr;
    Json fiche = Json::object();
    api::enseignant::Provenance provenance;
    // The record shown was rebuilt from the mirror (no answer, nothing kept, or a refusal).
    bool du_miroir = false;

    QLabel* photo = nullptr;
    QLabel* nom = nullptr;
    widgets::Pastille* etat = nullptr;
    QLabel* sous_nom = nullptr;
    QPushButton* bouton_classe = nullptr;
    QPushButton* bouton_tuteur = nullptr;

    QTabWidget* onglets = nullptr;
    QWidget* page_profil = nullptr;
    QWidget* page_scolarite = nullptr;
    QWidget* page_notes = nullptr;
    QWidget* page_absences = nullptr;

    QPushButton* bouton_fermer = nullptr;
    QPushButton* bouton_carte = nullptr;
    QPushButton* bouton_bulletin = nullptr;
    QPushButton* bouton_documents = nullptr;
    QPushButton* bouton_encaisser = nullptr;
    // « Changer d'école », offered when the opener can make the move (the pupils list's own
    // gesture, whose form and write it asks by `changer_d_ecole`).
    QPushButton* bouton_changer_d_ecole = nullptr;
    bool changement_d_ecole_offert = false;
    QPushButton* bouton_modifier = nullptr;
    QMenu* menu_documents = nullptr;
    // « Encaisser l'arriéré », one for each closed year the record says its family still owes.
    std::vector<QPushButton*> boutons_des_arrieres;
    // « Rendre l'avoir », one for each closed year whose credit covers a whole payment to give back.
    std::vector<QPushButton*> boutons_des_avoirs;
    // « Rendre l'avoir », one for each school he left this year whose credit covers a whole payment
    // to give back, on that school's scope or the whole perimeter.
    std::vector<QPushButton*> boutons_des_avoirs_laisses;

    // A table's row links: a resource name and its defaults, or none for a row leading nowhere.
    using Lien = std::optional<std::pair<QString, QVariantMap>>;

Q_SIGNALS:
    void modifier();
    void changer_d_ecole();
    void encaisser(const QString& ressource, const QVariantMap& defauts);
    void document(const QString& chemin, const QString& titre);
    void reseau(bool en_ligne, const QString& provenance);

protected:
    void showEvent(QShowEvent* evenement) override;
    void resizeEvent(QResizeEvent* evenement) override;

private:
    // The targets of the head's two links; empty: nowhere to go.
    QString _classe;
    QString _tuteur;

    // Follows the link of one row of a table (nothing outside the list or for a row without one).
    void _suivre(const QList<Lien>& liens, int rang);

    void _dessiner();
    void _ajuster_les_tableaux();
    void _vider(QWidget* page);

    // The profile tab: two cards of fields on the left, the fee schedule and the figures on the right.
    using Champs = std::vector<std::pair<QString, Json>>;
    void _dessiner_le_profil(const Json& fiche_, const Json& eleve, const Json& inscription);
    widgets::Carte* _carte_de_champs(const QString& titre_carte, const Champs& champs);
    widgets::Carte* _carte_echeancier(const Json& fiche_);
    // What closed years still have of the family's money (their debt, their credit); none: null.
    widgets::Carte* _carte_des_arrieres(const Json& fiche_);
    // What his family paid beyond his stay in the schools he left this year (their credit); none: null.
    widgets::Carte* _carte_des_avoirs_laisses(const Json& fiche_);
    series::Donnees _echeancier_du_miroir(const Json& fiche_) const;
    void _graphique_de_l_echeancier(widgets::Carte* carte, const series::Donnees& donnees);
    std::vector<cartes::Indicateur> _indicateurs(const Json& fiche_) const;
    void _dessiner_les_moyennes();

    // The table tabs: one read-only table per card, each row leading where its link says.
    void _tableau(QWidget* page, const QString& titre_carte, const QStringList& colonnes,
                  const std::vector<std::vector<tableau::Cellule>>& lignes, const QString& vide,
                  const std::optional<QList<Lien>>& liens = std::nullopt);
    void _dessiner_la_scolarite(const Json& scolarite);
    void _dessiner_les_notes(const Json& resultats);
    void _dessiner_les_absences(const Json& absences);

    void _poser_la_photo(const QString& adresse, const QString& nom_complet);
    void _sur_photo(const QString& adresse, const QPixmap& image);
    void _poser_les_liens(const Json& fiche_, const Json& eleve, const Json& inscription);
    void _ouvrir_la_classe();
    void _ouvrir_le_tuteur();
    void _ouvrir_la_carte();
    void _ouvrir_le_bulletin();

    bool _peut(std::initializer_list<const char*> noms) const;
    void _appliquer_droits();
    void _poser_les_documents();
    void _modifier();
    void _encaisser();
    // The school viewed when the pupil's row is in another school of the group now (one he left):
    // his record reads there, nothing of him is changed from it; "" otherwise.
    QString _ecole_quittee() const;
    // The enrolment « Encaisser » takes the payment on: the record's own; on a school he left,
    // his enrolment there that still owes ("" when none).
    QString _inscription_a_encaisser() const;
    // Why « Changer d'école » cannot be asked now (the viewed year closed, the pupil gone), or "".
    QString _pourquoi_pas_de_changement_d_ecole() const;
    // The payment form for `inscription`, filled with its first instalment still owed (one of
    // `echeancier`'s rows, or an arrear's `echeance`).
    void _encaisser_sur(const QString& inscription, const Json& echeancier, const Json& echeance);
    // Gives back, once confirmed, the payment `versement` (an arrear's or a school left's
    // `versement_a_rendre`) that the credit `de_quoi` names (« de l'année 2025-2026 », « laissé à
    // … ») covers whole; then reads the record again (refused too).
    void _rendre_l_avoir(const Json& versement, const QString& de_quoi);
};

// The object under `cle` of a record part, an empty object when it is absent or no object (shared
// by the record's files).
const Json& objet_de(const Json& source, std::string_view cle);

}  // namespace fiche
