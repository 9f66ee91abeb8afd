// The flexible timetable's shared vocabulary (day and month names, change natures and scenarios,
// the long date, the date and time conversions of the date and hour fields, the compact card), the
// occupancy preview (what the class, the teacher and the room already hold, one track each, with
// the lesson about to be placed on top, in red when it overlaps) and the weekly-slot form that
// shows that preview under its fields and refuses to send a slot that overlaps. Everything is read
// from the mirror: the check works offline, and the server judges again when the write arrives.
#pragma once

#include "socle/json.h"
#include "ui/kit/acces.h"
#include "ui/ressource/formulaire.h"

#include <QDate>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace theme {
struct Theme;
}

namespace emploi_souple {

inline const QString PREFIXE = QStringLiteral("/ressources/");
inline const QStringList JOURS_LIBELLES = {QStringLiteral("Lundi"),    QStringLiteral("Mardi"),
                                           QStringLiteral("Mercredi"), QStringLiteral("Jeudi"),
                                           QStringLiteral("Vendredi"), QStringLiteral("Samedi")};
inline const QStringList MOIS = {QStringLiteral("janvier"), QStringLiteral("février"),  QStringLiteral("mars"),
                                 QStringLiteral("avril"),   QStringLiteral("mai"),      QStringLiteral("juin"),
                                 QStringLiteral("juillet"), QStringLiteral("août"),     QStringLiteral("septembre"),
                                 QStringLiteral("octobre"), QStringLiteral("novembre"), QStringLiteral("décembre")};

using Paires = QList<std::pair<QString, QString>>;
// Nature of a dated change -> label.
const Paires& NATURES();
// Scenario stored on a change -> label.
const Paires& SCENARIOS();
// The choices offered on one lesson of one day: (choice key, button label), in order.
const Paires& SCENARIOS_DU_COURS();
// The label of a code in one of the tables above; empty for a code it does not list.
QString libelle(const Paires& table, const QString& code);

// "lundi 12 janvier", "dimanche 1 février": the weekday, the day without leading zero, the month.
QString date_longue(const QDate& jour);
// The date fields' conversions (a date is a QDate on both sides).
QDate _qdate(const QDate& jour);
QDate _depuis_qdate(const QDate& valeur);
// A time of the data model as a time field shows it: hours and minutes only; 08:00 when the value
// is empty or does not read as a time.
QTime _qtime(const Json& valeur);
QTime _qtime(const QTime& valeur);
// A compact card of the kit (object name "Carte") with its title when not empty, and its layout.
std::pair<QFrame*, QVBoxLayout*> _cadre(const QString& titre);

// ---- The occupancy preview ----

// One track: its label, its lessons (records with `jour`, `heure_debut`, `heure_fin`, `libelle`)
// and its kind ("classe", "enseignant", "salle"; empty: the kind of its position).
struct Piste {
    QString libelle{};
    std::vector<Json> occupations{};
    QString genre{};
};

// The class, teacher and room tracks among `occupations` (each left out when its argument is
// empty), each lesson a copy labelled for its track. `noms`: an object with the display names
// under "classe" and "enseignant" (null: none).
std::vector<Piste> _occupations_en_pistes(const std::vector<Json>& occupations, const QString& classe,
                                          const QString& enseignant, const QString& salle, const Json& noms = Json());

class ApercuOccupation : public QWidget {
    Q_OBJECT
public:
    static constexpr int HAUTEUR_HEURE = 24;
    static constexpr int LARGEUR_HEURES = 44;
    static constexpr int HAUTEUR_ENTETE = 24;
    static constexpr int HAUTEUR_LEGENDE = 24;
    static constexpr int LARGEUR = 560;
    static constexpr int MARGE_BAS = 10;

    explicit ApercuOccupation(QWidget* parent = nullptr);

    // Replaces the whole state: the columns (key, label), the tracks, the lesson about to be placed
    // (null or an empty object: none) and whether it overlaps; then the hour range and the height.
    void poser(const QList<std::pair<QString, QString>>& jours, const std::vector<Piste>& pistes,
               const Json& propose = Json(), bool conflit = false);

    QSize sizeHint() const override;
    // One colour text per track, by kind: class `accent`, teacher `ok`, room `alerte`, else
    // `texte_faible`.
    QStringList couleurs_des_pistes(const theme::Theme& t) const;

    // The geometry the painter draws: the width of a day column, the block of a lesson of track
    // `piste` in column `colonne`, its text area, and the frame of the proposed lesson in its column
    // (none when its day is no column or its end is not after its start).
    double largeur_jour() const;
    QRectF bloc(int colonne, int piste, const Json& occupation) const;
    static QRect zone(const QRectF& bloc);
    // Whether a block's text area holds the label, and the hours line under it.
    static bool montre_le_libelle(const QRectF& bloc);
    static bool montre_les_heures(const QRect& zone);
    std::optional<QRectF> cadre_propose() const;
    // The legend entry of the proposed lesson: "chevauche !" or "le cours proposé".
    QString legende_propose() const;

    QList<std::pair<QString, QString>> jours{};
    std::vector<std::pair<QString, std::vector<Json>>> pistes{};
    QStringList genres{};
    Json propose{};
    bool conflit = false;
    int heure_min = 7;
    int heure_max = 18;

protected:
    void paintEvent(QPaintEvent* evenement) override;

private:
    friend struct essai::Acces<ApercuOccupation>;
    int _hauteur() const;
    // The vertical position of a time, in pixels of the widget (an unreadable time: midnight).
    double _y(const Json& valeur) const;
};

// ---- The weekly-slot form ----

inline const QString TITRE_CARTE = QStringLiteral("Ce qui est déjà pris dans la semaine");
inline const QString AIDE_CARTE = QStringLiteral(
    "La classe, l'enseignant et la salle choisis, chacun sur sa piste ; le cadre en pointillé est ce créneau.");
inline const QString FIN_AVANT_DEBUT = QStringLiteral("La fin du cours doit suivre son début.");
inline const QString CHEVAUCHE = QStringLiteral("Ce créneau chevauche ce qui est déjà pris : ");
inline constexpr int LARGEUR_FORMULAIRE = 760;

class FormulaireCreneau : public formulaire::FormulaireRessource {
    Q_OBJECT
public:
    FormulaireCreneau(const ressources::Ressource& ressource, miroir::Miroir* miroir, const QString& ecole = {},
                      const Json& ligne = Json(), QWidget* parent = nullptr, const Json& defauts = Json());

    // The slot as the fields say it now (an edited slot keeps its class).
    Json propose() const;
    // Recomputes the preview and the problems from the fields.
    void actualiser();
    // Sends the slot only when it fits; otherwise says why in the banner.
    void valider() override;

    ApercuOccupation* apercu = nullptr;
    QLabel* conflits_texte = nullptr;
    // The problems of the current values, (field key, message) in the order found.
    std::vector<std::pair<QString, QString>> conflits{};
    // How many times the card was recomputed.
    int actualisations = 0;

private:
    friend struct essai::Acces<FormulaireCreneau>;
    // The weekly slots of the class's school and year (every year when the class is unknown).
    std::vector<Json> _creneaux_de_l_ecole(const QString& classe) const;
    // The `cle` entry of a mirror row, for display; empty when unknown.
    QString _nom(const QString& ressource, const QString& identifiant, const QString& cle) const;
};

// Registers the weekly-slot form among the forms a resource screen opens (key « creneau »).
void inscrire();

}  // namespace emploi_souple
