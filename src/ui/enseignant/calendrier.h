// The painted agenda of the timetable: one day, one week (Monday to Saturday, and Sunday when a
// lesson falls on it) or one month of lessons on an hour grid, overlapping lessons side by side,
// closed days hatched, and the legend that tells what its colours mean. It knows no data source: it shows the lessons
// and holidays it is handed and reports the user's gestures by signals. Every colour is a theme token or a tint of the
// theme's palette; today and the current time come from the clock it is given.
#pragma once

#include "socle/horloge.h"
#include "socle/json.h"
#include "ui/kit/acces.h"
#include "ui/kit/theme.h"

#include <QDate>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QMetaType>
#include <QMutex>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QWidget>

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class QGridLayout;
class QPainter;
class QTimer;

#ifndef MIREVO_METATYPE_JSON
#define MIREVO_METATYPE_JSON
Q_DECLARE_METATYPE(Json)
#endif

namespace widgets {
class MenuContextuel;
}

class QScrollArea;

namespace calendrier {

// Weekday names, index = weekday number (Monday 0); the `jour` of a weekly slot is one of them.
inline const QStringList JOURS = {QStringLiteral("lundi"),   QStringLiteral("mardi"),    QStringLiteral("mercredi"),
                                  QStringLiteral("jeudi"),   QStringLiteral("vendredi"), QStringLiteral("samedi"),
                                  QStringLiteral("dimanche")};
inline const QStringList JOURS_COURTS = {QStringLiteral("Lun."), QStringLiteral("Mar."), QStringLiteral("Mer."),
                                         QStringLiteral("Jeu."), QStringLiteral("Ven."), QStringLiteral("Sam."),
                                         QStringLiteral("Dim.")};
inline const QStringList MOIS = {QStringLiteral("janvier"), QStringLiteral("février"),  QStringLiteral("mars"),
                                 QStringLiteral("avril"),   QStringLiteral("mai"),      QStringLiteral("juin"),
                                 QStringLiteral("juillet"), QStringLiteral("août"),     QStringLiteral("septembre"),
                                 QStringLiteral("octobre"), QStringLiteral("novembre"), QStringLiteral("décembre")};

inline constexpr int JOURS_MONTRES = 6;          // columns of the week grid: Monday to Saturday (Sunday aside)
inline constexpr int HEURE_MIN_DEFAUT = 7;       // top of the grid when no lesson starts earlier
inline constexpr int HEURE_MAX_DEFAUT = 18;      // bottom of the grid when no lesson ends later
inline constexpr int HAUTEUR_HEURE = 56;         // pixels per hour of the day and week grid
inline constexpr int HAUTEUR_SEMAINE_MOIS = 96;  // pixels per week row of the month
inline constexpr int LARGEUR_HEURES = 52;        // the hour column at the left of the grid
inline constexpr int HAUTEUR_ENTETE = 34;        // the header band
// From this many lessons posed, the days of the day and week grid are painted on several threads.
inline constexpr std::size_t LECONS_PEINTES_PAR_JOUR = 600;
inline constexpr int HEURE_DERNIERE_CASE = 23;  // no cell of the grid lies past 23:00

// ---- times and days ----

// A lesson's time: a missing or empty value reads 00:00; otherwise the first five characters
// split at ":" into exactly two whole numbers making a valid time ("8:30", "08:30:00"). None for a
// time that does not read ("8h30", "25:00"): such a lesson is left out of the grid.
std::optional<QTime> _heure(const Json& valeur);
int _minutes(const QTime& t);
// The Monday of the week of `jour` (a Sunday gives the Monday six days before).
QDate lundi_de(const QDate& jour);
// Whether both times of a lesson read: only those are placed, painted and counted in the hours.
bool lisible(const Json& creneau);

// ---- blocks ----

// The theme token naming a lesson's status: cancelled `erreur`, modified `alerte`, added `ok`,
// anything else `texte_faible`.
QString _encre_du_statut(const theme::Theme& t, const QString& statut);
// `texte` elided on the right with "…" to `largeur` pixels (a negative width counts as 0) in
// the painter's current font.
QString _coupe(QPainter& peintre, const QString& texte, int largeur);
// (track, tracks of its overlap group) of each lesson of one day sorted by start, in input order.
using Piste = std::pair<int, int>;
std::vector<Piste> _repartir(const std::vector<const Json*>& creneaux);
std::vector<Piste> _repartir(const std::vector<Json>& creneaux);

// ---- palette ----

// The palette colour of a rank, cycling (the four tone colours when the theme has no tints).
QString teinte_de_rang(const theme::Theme& t, long long rang);
// The stable tint of a key: the sum of its code points in the palette; `texte_faible` when empty.
QString _teinte(const theme::Theme& t, const QString& cle);

// One painted lesson: the lesson as posed (it lives in the agenda's `creneaux`, until the next
// `poser`) and the rectangle it was painted in.
struct Bloc {
    const Json* creneau;
    QRectF cadre;
};

class Agenda : public QWidget {
    Q_OBJECT
    friend struct essai::Acces<Agenda>;

public:
    // `horloge`: where today and the current time are read (the system's clock when none).
    explicit Agenda(QWidget* parent = nullptr, const horloge::Horloge* horloge = nullptr);

    // ---- model ----
    std::vector<Json> creneaux;                // the lessons of the last `poser`
    std::vector<Json> conges;                  // the holidays that close days in view
    QString mode = QStringLiteral("semaine");  // "jour", "semaine" or "mois"
    QDate reference;                           // the day shown, or any day of the week or month
    QString courant;                           // `id` of the chosen lesson
    QString date_courante;                     // `date` of the chosen lesson, empty for a weekly slot
    std::vector<Bloc> blocs;                   // the lessons painted by the last paint, in order
    int grilles_peintes = 0;                   // the paints that drew every lesson, since construction
    int heure_min = HEURE_MIN_DEFAUT;
    int heure_max = HEURE_MAX_DEFAUT;
    bool ecriture = true;                            // whether the right-click menu is offered
    QString teinte_par = QStringLiteral("matiere");  // "matiere" or "classe"
    QHash<QString, int> rangs;                       // palette rank of each class identifier
    const horloge::Horloge* horloge;

    // Replaces the model at once and asks for a new layout and a repaint. The hour range follows
    // every lesson whose times read, whatever its day. The blocks of the previous paint are
    // dropped: they described lessons that are gone. The same lessons, period and holidays as
    // the model's change nothing and ask for nothing.
    void poser(std::vector<Json> creneaux, const QString& mode, const QDate& reference, std::vector<Json> conges = {});

    // Whether the week grid has a seventh column: only when a lesson falls on its Sunday (a
    // make-up lesson dated that day), which would otherwise be left out of the view.
    bool dimanche_montre() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QString teinte_de(const theme::Theme& t, const Json& creneau) const;
    // (date, "HH:00") of the grid cell under a point; none in the month, the hour column, the
    // header, outside the columns, and below the 23:00 row.
    std::optional<std::pair<QDate, QString>> case_sous(const QPointF& position) const;

    // The right-click menu of a point, built and not shown (nullptr when none is offered): on a
    // dated lesson, changing it on its day and editing its weekly slot; elsewhere on the grid, a
    // lesson on that day only and a weekly slot on that weekday. Its entries emit the signals.
    widgets::MenuContextuel* menu_pour(const QPointF& position);
    // The menu of the last right click (shown or not), until the next.
    QPointer<widgets::MenuContextuel> dernier_menu;

    // Today and the time of day of the agenda's clock, in the workstation's zone.
    QDate aujourdhui() const;
    QTime maintenant() const;

Q_SIGNALS:
    void choisi(const Json& creneau);
    void ouvre(const Json& creneau);
    void touche(const Json& creneau);
    void cree(const QString& jour, const QString& heure);
    void ajoute(const QString& date, const QString& heure);

protected:
    void paintEvent(QPaintEvent* evenement) override;
    void mousePressEvent(QMouseEvent* evenement) override;
    void mouseDoubleClickEvent(QMouseEvent* evenement) override;
    void contextMenuEvent(QContextMenuEvent* evenement) override;
    // Page Up / Page Down, the arrows, Home and End scroll the scroll area the grid sits in.
    void keyPressEvent(QKeyEvent* evenement) override;
    // A single click still waiting for the double-click delay is dropped when the agenda goes out
    // of view: its lesson's page must not open over the screen shown instead.
    void hideEvent(QHideEvent* evenement) override;

private:
    mutable QHash<int, QFont> polices_;
    mutable QMutex polices_verrou_;

    // What a paint of the grid is made of: the model (counted by `poser`), what the screen sets
    // on it, the size, font and theme, and today's day and minute. A paint of an equal state
    // copies the exposed part of the last image instead of painting every lesson again (a veil's
    // turning arc over a week of everybody asked for the whole grid at each of its steps).
    struct EtatPeint {
        long long modele = -1;
        QSize taille;
        qreal ratio = 0;
        QFont police;
        theme::Theme theme;
        QString mode, courant, date_courante, teinte_par;
        QDate reference, aujourdhui;
        QHash<QString, int> rangs;
        int heure_min = 0, heure_max = 0, minute = -1;
        bool operator==(const EtatPeint&) const = default;
    };
    EtatPeint _etat_present() const;
    long long _modeles_poses = 0;
    std::optional<EtatPeint> _etat_peint;
    QImage _image_peinte;

    QTimer* _clic;                // the double-click wait of a single click
    std::optional<Json> _touche;  // the dated lesson waiting for `_clic`
    // The lessons of one date, in the order posed: a dated lesson by its date, a weekly slot by
    // its weekday name (exact).
    std::vector<const Json*> _du_jour(const QDate& jour) const;
    // The lessons posed by the key `_du_jour` finds them under (a dated lesson's date, a weekly
    // slot's weekday name), each list in the order posed: made once at the start of a paint, so
    // that a month of everybody is not read through once per day, and dropped at its end.
    struct Jours {
        std::unordered_map<std::string, std::vector<std::size_t>> dates, jours;
    };
    std::optional<Jours> _jours_peints;
    void _ranger_par_jour();
    // (title, the label that follows the hours).
    std::pair<QString, QString> _titre_de(const Json& creneau) const;
    std::vector<QDate> _jours_montres() const;
    // (day columns, width of one column).
    std::pair<int, double> _colonnes() const;
    double _y(const QTime& t) const;
    QFont _police(double taille, bool gras = false, bool barree = false) const;
    void _peindre_grille(QPainter& peintre, const theme::Theme& t);
    void _hachurer(QPainter& peintre, const theme::Theme& t, const QRectF& cadre, const QString& nom,
                   bool petit = false);
    void _peindre_bloc(QPainter& peintre, const theme::Theme& t, const Json& creneau, const QRectF& cadre,
                       bool compact);
    void _peindre_mois(QPainter& peintre, const theme::Theme& t);
    // The block under a point, the one painted last first; nullptr when none.
    const Bloc* _bloc_sous(const QPointF& position) const;
    void _sur_clic_simple();
};

// ---- legend ----

struct EntreeLegende {
    QString cle;  // what `choisie` carries; empty: not clickable
    QString nom;
    QString teinte;  // colour text of the square, chosen by the caller
    QString detail;  // after the name in the faint colour; empty for none
    bool operator==(const EntreeLegende&) const = default;
};
struct GroupeLegende {
    QString titre;
    std::vector<EntreeLegende> entrees;
    bool operator==(const GroupeLegende&) const = default;
};

// One row per group: its title at the left, its entries as rich text that wraps between entries.
// Every name, detail and key is escaped; an entry with a key is a link that emits `choisie`.
// The rows sit in a frameless scroll area at most LIGNES_DE_LEGENDE lines of text tall: the
// legend of a school of four hundred classes scrolls instead of filling the first screen.
inline constexpr int LIGNES_DE_LEGENDE = 6;
class Legende : public QWidget {
    Q_OBJECT
public:
    explicit Legende(QWidget* parent = nullptr);
    // Keeps the groups that have entries and redraws; hidden when none is left.
    void poser(std::vector<GroupeLegende> groupes);

    QGridLayout* grille;
    std::vector<GroupeLegende> groupes;
    // The same in plain words, one line per group: "title : name detail, name detail".
    QString texte;

Q_SIGNALS:
    void choisie(const QString& cle);

protected:
    void changeEvent(QEvent* evenement) override;

private:
    void _dessiner();
    QScrollArea* _defilement = nullptr;
};

}  // namespace calendrier
