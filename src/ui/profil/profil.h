// The profile screen: who the user is for the instance, what this workstation knows of itself
// and what the instance serves, offline too, since the network is missing exactly when these
// are asked; the writes the instance refused at replay, kept on screen until the user erases
// them; the account pages; the log folder; the disk-encryption advice; and the sign-out, which
// empties the read cache (it holds pupils' names).
#pragma once

#include "api/capacites.h"
#include "ui/kit/ecran.h"
#include "ui/kit/widgets.h"

#include "socle/json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui::profil {

// Lowest API revision at which the contact and password pages are offered.
inline constexpr int REVISION_COMPTE = 38;
// Lowest API revision at which the calendar feed card exists.
inline constexpr int REVISION_AGENDA = capacites::REVISION_AGENDA;

// The disk-encryption advice, detected once per process: empty until the first profile screen
// is built, then that one sentence.
QStringList& AVIS_DISQUE();

// What a function the instance declares lets this workstation do, in words (« emploi du temps »
// for `emploi_du_temps`); an unknown function keeps its code.
QString libelle_de_fonction(const QString& code);

// A card on which lines of text are stacked.
class Bloc : public widgets::Carte {
    Q_OBJECT
public:
    explicit Bloc(const QString& titre = QString(), QWidget* parent = nullptr);
    // A plain-text muted line, wrapped and selectable with the mouse, added to the body.
    QLabel* ajouter_texte(const QString& texte);
};

// A server time-stamp in local time, "31/12/2026 08:30"; "—" for what does not read as an ISO
// date or date-time (a date alone is midnight, a value without offset is local time).
QString _quand(const QString& iso);

// The disk-encryption advice sentence, detected at the first call of the process.
QString _avis_disque();

// The calendar applications' links of the feed card, as (kind, button label), in button order.
extern const QList<std::pair<QString, QString>> LIENS_AGENDA;
// Whether an address given by the server may go to the system's URL handler: only an
// "https", "http" or "webcal" address with a host; never a local file or another program's
// scheme.
bool lien_ouvrable(const QString& adresse);

class EcranProfil : public ecran::EcranMetier {
    Q_OBJECT
public:
    static inline const QString TITRE = QStringLiteral("Mon profil");
    static inline const QString RIEN_EN_MEMOIRE =
        QStringLiteral("Compte non lu : ouvrez une fois le poste avec du réseau.");
    static inline const QString NOTE_COMPTE = QStringLiteral(
        "Votre établissement ne sert pas encore ces changements au poste : faites-les depuis le navigateur, dans "
        "« Mon profil ».");
    static inline const QString MOT_DE_PASSE_CHANGE = QStringLiteral("Votre mot de passe a été changé.");
    static inline const QString COORDONNEES_ENREGISTREES = QStringLiteral("Vos coordonnées ont été enregistrées.");

    EcranProfil(api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache = nullptr,
                QWidget* parent = nullptr);

    QString rien_en_memoire() const override { return RIEN_EN_MEMOIRE; }
    QAbstractButton* bouton(page::Bouton quoi) const override;

    // « Mon compte »
    Bloc* bloc_compte;
    QLabel* nom;
    QLabel* ecoles;
    QPushButton* bouton_coordonnees;
    QPushButton* bouton_mot_de_passe;
    QLabel* note_compte;
    // « Ce poste »
    Bloc* bloc_poste;
    widgets::ChampLu* champ_version;
    widgets::ChampLu* champ_rattachement;
    QPushButton* bouton_journal;
    QLabel* note_disque;
    // « Ce que sert votre établissement »
    Bloc* bloc_instance;
    QLabel* ligne_version;
    QLabel* ligne_fonctions;
    // The header's sign-out (what `bouton("bouton")` gives the workspace) and the warning under
    // the cards.
    QPushButton* bouton_deconnexion;
    QLabel* avertissement;
    // « Envois refusés »
    Bloc* bloc_refus;
    QLabel* note_refus;
    QList<QLabel*> lignes_refus;
    // Under each refusal, what was typed and its gestures: « Copier », « Ouvrir » (the list it
    // belongs to, when it names one) and « Laisser » (that refusal let go).
    struct GestesDuRefus {
        QWidget* rangee;
        QLabel* saisie;
        QPushButton* copier;
        QPushButton* ouvrir;  // null when the refusal names no list
        QPushButton* laisser;
    };
    QList<GestesDuRefus> gestes_refus;
    QPushButton* bouton_refus;
    // « Mes appareils »
    Bloc* bloc_appareils;
    QLabel* note_appareils;
    QList<QWidget*> lignes_appareils;
    QPushButton* bouton_tout;
    // « Mon agenda »
    Bloc* bloc_agenda = nullptr;
    QLabel* note_agenda = nullptr;
    QWidget* rangee_agenda = nullptr;
    QList<QPushButton*> boutons_liens_agenda;  // in the order of LIENS_AGENDA
    QLineEdit* adresse_agenda = nullptr;
    QPushButton* bouton_copier_agenda = nullptr;
    QPushButton* bouton_creer_agenda = nullptr;
    QPushButton* bouton_regenerer_agenda = nullptr;
    QPushButton* bouton_revoquer_agenda = nullptr;
    QMap<QString, QString> liens_agenda;

protected:
    void peupler(const ecran::Demande& demande) override;

private:
    // The keyboard goes through the controls in the order they are read, top to bottom.
    void ordonner_les_tabulations();

    std::pair<QString, QString> _lire_les_coordonnees();
    void _ouvrir_coordonnees();
    void _ouvrir_mot_de_passe();
    void _apres_coordonnees();
    void _ouvrir_le_journal();
    void _montrer_refus();
    void _oublier_refus();
    void _sur_deconnexion();
    // « Mon agenda »: built hidden; shown from `/moi/agenda/` (read, else kept), or from a
    // gesture's answer without any request.
    void _construire_agenda();
    void _montrer_agenda(const std::optional<Json>& etat = std::nullopt);
    void _ouvrir_lien_agenda(const QString& cle);
    void _copier_agenda();
    // "POST" creates or replaces the feed address, "DELETE" revokes it: on the server alone.
    void _geste_agenda(const QString& methode);
    // « Mes appareils »: the sign-ins from the server (never from the read cache), or a list
    // already received; one closed by its identifier, or all of them (none).
    void _montrer_appareils(const std::optional<Json>& lignes = std::nullopt);
    // `celui_ci`: the row of this very workstation, whose closing is this workstation's sign-out.
    void _retirer_appareil(const std::optional<QString>& identifiant, bool celui_ci = false);
    std::pair<QString, QString> _coordonnees;
};

}  // namespace ui::profil
