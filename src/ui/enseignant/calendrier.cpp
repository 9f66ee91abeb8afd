/*
 * Draws lessons as a day, a week or a month, and turns clicks and keys into signals or scrolling.
 * `poser` replaces the model; a paint then draws it into an image, which later paints reuse as
 * long as the recorded state compares equal. Painting also fills `blocs`, the rectangles with
 * pointers into `creneaux` that the mouse handlers search, so a click answers to what was last
 * painted. Those pointers hold until the lessons are replaced, which is why `poser` empties
 * `blocs` first. Large weeks are painted on pool threads while the calling thread waits, so the
 * model must not change during a paint.
 */
#include "ui/enseignant/calendrier.h"

#include "regles/emploi/conges.h"
#include "regles/emploi/occurrences.h"
#include "socle/jour_de_l_ecole.h"
#include "socle/valeurs.h"
#include "ui/kit/widgets.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantMap>
#include <QtDebug>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

namespace calendrier {

namespace {

using theme::couleur;

QString texte_de(const Json& c, std::string_view cle) { return valeurs::texte_ou_vide(c, cle); }

// A missing or empty status counts as "normal", the word the painting code compares with to choose
// between the lesson's hue and a status ink.
QString statut_de(const Json& c) {
    const QString statut = texte_de(c, "statut");
    return statut.isEmpty() ? QStringLiteral("normal") : statut;
}

QColor opacite(QColor c, double alpha) {
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

// The first `n` characters of a key's text ("" when it is missing or empty).
QString debut_de(const Json& c, std::string_view cle, int n) { return texte_de(c, cle).left(n); }

// The result is never empty: a theme without hues gives four of its own colours. The callers take
// a remainder by the size of this list and rely on that.
QStringList palette(const theme::Theme& t) {
    if (!t.teintes.isEmpty()) return t.teintes;
    return {t.accent, t.ok, t.alerte, t.erreur};
}

// Whether the first ten characters of a dated lesson's text are `iso` (UTF-8, ten bytes).
bool meme_date(const Json& date, const std::string& iso) {
    if (date.is_string()) {
        const auto& s = date.get_ref<const std::string&>();
        // This compares bytes without building a Qt string, so "2026-01-12T08:00" matches
        // "2026-01-12". The tenth byte must be plain ASCII so that the cut does not fall inside a
        // longer character; other texts take the slower way below, which counts characters.
        if (s.size() >= 10 && static_cast<unsigned char>(s[9]) < 0x80) return s.compare(0, 10, iso) == 0;
    }
    return valeurs::texte(date).left(10) == QString::fromStdString(iso);
}

// A null day matches no weekday; a value that is neither null nor a string is compared through its
// text.
bool meme_jour(const Json& jour, const std::string& nom) {
    if (jour.is_string()) return jour.get_ref<const std::string&>() == nom;
    return !jour.is_null() && valeurs::texte(jour) == QString::fromStdString(nom);
}

// The weeks of a month that hold one of its days, Monday first; 0 stands for another month's day.
std::vector<std::array<int, 7>> semaines_du_mois(const QDate& reference) {
    std::vector<std::array<int, 7>> semaines;
    const QDate premier(reference.year(), reference.month(), 1);
    // Qt numbers Monday 1 and Sunday 7. A month of 31 days starting on a Thursday has an offset of
    // 3, so its first week is 0 0 0 1 2 3 4 and 34 cells make five weeks, the last one ending with
    // a single 0.
    const int decalage = premier.dayOfWeek() - 1;
    const int jours = premier.daysInMonth();
    std::array<int, 7> semaine{};
    int colonne = 0;
    for (int i = 0; i < decalage; ++i) semaine[colonne++] = 0;
    for (int jour = 1; jour <= jours; ++jour) {
        semaine[colonne++] = jour;
        if (colonne == 7) {
            semaines.push_back(semaine);
            // Starting again from zeros is what leaves 0 in the cells after the month's last day.
            semaine = {};
            colonne = 0;
        }
    }
    // A month that ends on a Sunday has already stored its last week, so no empty one is added.
    if (colonne > 0) semaines.push_back(semaine);
    return semaines;
}

QString deux_chiffres(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

// ==== times and days ====

std::optional<QTime> _heure(const Json& valeur) {
    // A lesson without a time sits at midnight on the grid; any other time reads as the timetable
    // reads it.
    if (valeurs::vide(valeur)) return QTime(0, 0);
    return occurrences::heure_de(valeur);
}

// Seconds are dropped: 08:30:45 gives 510.
int _minutes(const QTime& t) { return t.hour() * 60 + t.minute(); }

// Sunday is day 7 and goes back six days, to the Monday before it: Sunday 18 January 2026 gives
// Monday the 12th.
QDate lundi_de(const QDate& jour) { return jour.addDays(-(jour.dayOfWeek() - 1)); }

// A missing time reads as midnight and passes; what fails here is a time that is present but
// cannot be read. The painters skip such lessons by the same test.
bool lisible(const Json& c) {
    return _heure(valeurs::champ(c, "heure_debut")).has_value() && _heure(valeurs::champ(c, "heure_fin")).has_value();
}

// ==== blocks ====

QString _encre_du_statut(const theme::Theme& t, const QString& statut) {
    if (statut == occurrences::ANNULE) return t.erreur;
    if (statut == occurrences::MODIFIE) return t.alerte;
    if (statut == occurrences::AJOUTE) return t.ok;
    return t.texte_faible;
}

// The width may come out negative for a very narrow block, hence the floor at zero.
QString _coupe(QPainter& peintre, const QString& texte, int largeur) {
    return peintre.fontMetrics().elidedText(texte, Qt::ElideRight, std::max(largeur, 0));
}

std::vector<Piste> _repartir(const std::vector<const Json*>& creneaux) {
    // A group is a run of lessons each starting before the latest end of those before it; within
    // it, a lesson takes the lowest lane whose lessons have all ended by its start. Each lane keeps
    // the latest end of its lessons, so that a day of a whole school (hundreds of lessons at the
    // same hours) is laid out in one pass rather than by comparing every lesson with every other.
    std::vector<Piste> resultat;
    // The lessons must come sorted by start. Each result is a lane and the number of lanes of its
    // group. Take 8:00–10:00, 8:00–9:00 and 9:00–10:00: the first takes lane 0, the second lane 1,
    // the third lane 1 again since it is free at 9:00, and all three end with 2 lanes. A lesson at
    // 10:00 would open a new group.
    resultat.reserve(creneaux.size());
    std::size_t debut_du_groupe = 0;
    int fin_du_groupe = 0;
    std::vector<int> fins_des_pistes;
    auto fermer = [&] {
        const int n = static_cast<int>(fins_des_pistes.size());
        // The number of lanes is known only when the group ends, so it is written back here over
        // the 1 each lesson was given on the way.
        for (std::size_t k = debut_du_groupe; k < resultat.size(); ++k) resultat[k].second = n;
        debut_du_groupe = resultat.size();
        fins_des_pistes.clear();
    };
    for (const Json* c : creneaux) {
        const int debut = _minutes(_heure(valeurs::champ(*c, "heure_debut")).value_or(QTime(0, 0)));
        const int fin = _minutes(_heure(valeurs::champ(*c, "heure_fin")).value_or(QTime(0, 0)));
        // A start equal to the group's end closes the group: lessons at 8:00–9:00 and 9:00–10:00
        // do not share the width.
        if (!fins_des_pistes.empty() && debut >= fin_du_groupe) fermer();
        // The first lesson of a group sets the end afresh; a maximum with the previous group's end
        // would carry that group on.
        fin_du_groupe = fins_des_pistes.empty() ? fin : std::max(fin_du_groupe, fin);
        std::size_t piste = 0;
        while (piste < fins_des_pistes.size() && fins_des_pistes[piste] > debut) ++piste;
        if (piste == fins_des_pistes.size()) {
            fins_des_pistes.push_back(fin);
        } else {
            // The maximum matters for a lesson whose end is before its start, which would
            // otherwise move the lane's end backwards.
            fins_des_pistes[piste] = std::max(fins_des_pistes[piste], fin);
        }
        resultat.emplace_back(static_cast<int>(piste), 1);
    }
    // The last group has no following lesson to close it. An empty list skips this and gives an
    // empty result.
    if (!fins_des_pistes.empty()) fermer();
    return resultat;
}

std::vector<Piste> _repartir(const std::vector<Json>& creneaux) {
    // The pointers live for the duration of the call; the results are in the order of the lessons
    // given, so the two lists are read by the same index.
    std::vector<const Json*> pointeurs;
    pointeurs.reserve(creneaux.size());
    for (const Json& c : creneaux) pointeurs.push_back(&c);
    return _repartir(pointeurs);
}

// ==== palette ====

QString teinte_de_rang(const theme::Theme& t, long long rang) {
    const QStringList teintes = palette(t);
    const long long n = teintes.size();
    // The second remainder keeps the index positive, since C++ gives a negative remainder for a
    // negative rank: with 5 hues, rank -1 gives 4 and rank 7 gives 2.
    return teintes.at(static_cast<qsizetype>(((rang % n) + n) % n));
}

QString _teinte(const theme::Theme& t, const QString& cle) {
    if (cle.isEmpty()) return t.texte_faible;
    const QStringList teintes = palette(t);
    // The hue follows from the key's code points alone, so a subject keeps its colour from one
    // paint to the next under the same palette. "AB" sums to 65 + 66 = 131, which among 8 hues is
    // number 3; two keys with the same sum share a hue.
    unsigned long long somme = 0;
    for (const char32_t point : cle.toUcs4()) somme += point;
    return teintes.at(static_cast<qsizetype>(somme % static_cast<unsigned long long>(teintes.size())));
}

// ==== the agenda ====

Agenda::Agenda(QWidget* parent, const horloge::Horloge* h)
    : QWidget(parent),
      horloge(h ? h : &horloge::systeme()),
      _clic(new QTimer(this)) {
    // Today is read through `horloge`, which the initialiser list has already set, falling back on
    // the system clock when none is given.
    reference = aujourdhui();
    setMinimumHeight(200);
    // A click on the grid gives it the keyboard, with which it scrolls.
    setFocusPolicy(Qt::ClickFocus);
    // The timer holds a single click back for the double-click delay, so that a second click can
    // still cancel it. Without a widget application to ask, the delay is 400 ms.
    _clic->setSingleShot(true);
    _clic->setInterval(qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::doubleClickInterval()
                                                                                 : 400);
    connect(_clic, &QTimer::timeout, this, &Agenda::_sur_clic_simple);
}

QDate Agenda::aujourdhui() const { return jour_de_l_ecole::aujourdhui(*horloge); }

QTime Agenda::maintenant() const { return jour_de_l_ecole::maintenant(*horloge).time(); }

void Agenda::poser(std::vector<Json> lecons, const QString& mode_voulu, const QDate& jour,
                   std::vector<Json> fermetures) {
    // The same lessons of the same period (read again with nothing new): nothing to lay out again.
    if (mode == mode_voulu && reference == jour && creneaux == lecons && conges == fermetures) return;
    // The new model is read in full before anything is replaced.
    int bas = HEURE_MIN_DEFAUT, haut = HEURE_MAX_DEFAUT;
    // The hours shown start from the default range and can only widen. An end at 17:30 counts as
    // 18 so that the whole lesson fits, while 17:00 stays 17. A lesson without a start time reads
    // as midnight and brings the first hour down to 0.
    std::vector<int> heures;
    heures.reserve(lecons.size() * 2);
    for (const Json& c : lecons) {
        const auto debut = _heure(valeurs::champ(c, "heure_debut"));
        const auto fin = _heure(valeurs::champ(c, "heure_fin"));
        if (!debut || !fin) continue;
        heures.push_back(debut->hour());
        heures.push_back(fin->hour() + (fin->minute() != 0 ? 1 : 0));
    }
    for (const int h : heures) {
        bas = std::min(bas, h);
        haut = std::max(haut, h);
    }
    // The blocks hold pointers into the lessons about to be replaced, so they go first; clicks
    // find no lesson until the next paint fills them again.
    blocs.clear();
    // This count is part of the painted state, so the kept image no longer matches and the next
    // paint draws again.
    ++_modeles_poses;
    // The lessons let go are freed on a thread of the pool: a week of everybody is thousands of
    // objects, which the window does not wait for.
    auto anciens = std::make_shared<std::vector<Json>>(std::exchange(creneaux, std::move(lecons)));
    // Below this size the old lessons are simply freed when the function returns, without a trip
    // to the pool.
    if (anciens->size() >= LECONS_PEINTES_PAR_JOUR)
        QThreadPool::globalInstance()->start([anciens = std::move(anciens)]() mutable { anciens.reset(); });
    // The mode, the day and the hours are in place before the minimum height is set, because
    // `sizeHint` works it out from them.
    mode = mode_voulu;
    reference = jour;
    conges = std::move(fermetures);
    heure_min = bas;
    heure_max = haut;
    // Never shorter than every hour or week it shows: a scroll area around it then scrolls
    // instead of squeezing it to its room, which cut the last hours and the last week off.
    setMinimumHeight(sizeHint().height());
    updateGeometry();
    update();
}

QSize Agenda::sizeHint() const {
    // A month's height follows its number of weeks, so it changes from one month to another; a
    // grid's follows its hours, 8 to 18 making ten rows.
    if (mode == QLatin1String("mois")) {
        const QDate ref = reference.isValid() ? reference : aujourdhui();
        return {400, HAUTEUR_ENTETE + static_cast<int>(semaines_du_mois(ref).size()) * HAUTEUR_SEMAINE_MOIS};
    }
    return {400, HAUTEUR_ENTETE + (heure_max - heure_min) * HAUTEUR_HEURE};
}

QSize Agenda::minimumSizeHint() const { return sizeHint(); }

// Gives the lessons of one day in the order they were posed, as pointers into `creneaux` that hold
// until the next `poser`. A dated lesson matches by its date alone, an undated one by the name of
// the weekday. An invalid day gives an empty list.
std::vector<const Json*> Agenda::_du_jour(const QDate& jour) const {
    std::vector<const Json*> du_jour;
    if (!jour.isValid()) return du_jour;
    const std::string iso = jour.toString(Qt::ISODate).toStdString();
    const std::string nom = json::utf8(JOURS.at(jour.dayOfWeek() - 1));
    // The index exists only during a paint; at other times the whole list is scanned below, with
    // the same result in the same order.
    if (_jours_peints) {
        // The two lists merged in the order posed.
        static const std::vector<std::size_t> aucun;
        const auto d = _jours_peints->dates.find(iso);
        const auto j = _jours_peints->jours.find(nom);
        const std::vector<std::size_t>& dates = d == _jours_peints->dates.end() ? aucun : d->second;
        const std::vector<std::size_t>& jours = j == _jours_peints->jours.end() ? aucun : j->second;
        du_jour.reserve(dates.size() + jours.size());
        std::size_t a = 0, b = 0;
        while (a < dates.size() || b < jours.size()) {
            // Both lists are increasing and share no lesson, so taking the smaller head restores
            // the posed order: dates 0 and 3 with weekdays 1 and 2 give 0, 1, 2, 3.
            const bool de_date = b >= jours.size() || (a < dates.size() && dates[a] < jours[b]);
            du_jour.push_back(&creneaux[de_date ? dates[a++] : jours[b++]]);
        }
        return du_jour;
    }
    for (const Json& c : creneaux) {
        const Json& date = valeurs::champ(c, "date");
        if (!valeurs::vide(date)) {
            if (meme_date(date, iso)) du_jour.push_back(&c);
        } else if (meme_jour(valeurs::champ(c, "jour"), nom)) {
            du_jour.push_back(&c);
        }
    }
    return du_jour;
}

void Agenda::_ranger_par_jour() {
    // The keys under which `meme_date` and `meme_jour` find a lesson, as `_du_jour` reads them.
    Jours r;
    for (std::size_t i = 0; i < creneaux.size(); ++i) {
        const Json& c = creneaux[i];
        const Json& date = valeurs::champ(c, "date");
        if (!valeurs::vide(date)) {
            std::string cle;
            if (date.is_string() && date.get_ref<const std::string&>().size() >= 10 &&
                static_cast<unsigned char>(date.get_ref<const std::string&>()[9]) < 0x80)
                cle = date.get_ref<const std::string&>().substr(0, 10);
            else
                cle = valeurs::texte(date).left(10).toStdString();
            // Positions are added in increasing order, which the merge in `_du_jour` relies on.
            // The lesson then skips the weekday list, so it cannot be found twice for one day.
            r.dates[cle].push_back(i);
            continue;
        }
        const Json& jour = valeurs::champ(c, "jour");
        if (jour.is_string())
            r.jours[jour.get_ref<const std::string&>()].push_back(i);
        else if (!jour.is_null())
            r.jours[valeurs::texte(jour).toStdString()].push_back(i);
    }
    _jours_peints = std::move(r);
}

QString Agenda::teinte_de(const theme::Theme& t, const Json& c) const {
    if (teinte_par == QLatin1String("classe")) {
        // A class that has no rank falls through to the hue of its subject instead of being left
        // without colour.
        const auto rang = rangs.constFind(texte_de(c, "classe"));
        if (rang != rangs.constEnd()) return teinte_de_rang(t, *rang);
    }
    QString cle = texte_de(c, "matiere");
    if (cle.isEmpty()) cle = texte_de(c, "matiere_nom");
    return _teinte(t, cle);
}

// The first text is the block's title, the second goes with it in smaller print. When the name
// wanted as title is missing, the other one takes its place and the second is left empty, so the
// same name is not written twice.
std::pair<QString, QString> Agenda::_titre_de(const Json& c) const {
    const QString matiere = texte_de(c, "matiere_nom");
    const QString classe = texte_de(c, "classe_nom");
    const QString tiret = QStringLiteral("—");
    if (teinte_par == QLatin1String("classe")) {
        return {!classe.isEmpty()    ? classe
                : !matiere.isEmpty() ? matiere
                                     : tiret,
                !classe.isEmpty() ? matiere : QString()};
    }
    return {!matiere.isEmpty() ? matiere : !classe.isEmpty() ? classe : tiret, !matiere.isEmpty() ? classe : QString()};
}

std::vector<QDate> Agenda::_jours_montres() const {
    // Outside the day mode the result starts at the reference's Monday. The Sunday column comes
    // last, when `dimanche_montre` finds a lesson on it.
    if (mode == QLatin1String("jour")) return {reference};
    std::vector<QDate> jours;
    const QDate lundi = lundi_de(reference);
    for (int i = 0; i < JOURS_MONTRES; ++i) jours.push_back(lundi.addDays(i));
    if (dimanche_montre()) jours.push_back(lundi.addDays(JOURS_MONTRES));
    return jours;
}

bool Agenda::dimanche_montre() const {
    if (mode != QLatin1String("semaine")) return false;
    // The test looks at the day's lessons whatever their times, so even a lesson whose hours
    // cannot be read opens the Sunday column.
    return !_du_jour(lundi_de(reference).addDays(JOURS_MONTRES)).empty();
}

std::pair<int, double> Agenda::_colonnes() const {
    const int n = static_cast<int>(_jours_montres().size());
    // The width stays fractional so that the columns fill the widget without a gap at the right.
    // It is zero or negative when the widget is no wider than the hour scale, which `case_sous`
    // checks for.
    return {n, static_cast<double>(width() - LARGEUR_HEURES) / std::max(n, 1)};
}

double Agenda::_y(const QTime& t) const {
    // The position is counted from the first hour shown: with a grid starting at 8, 9:30 is 9.5 -
    // 8 = 1.5 hour heights below the header.
    return HAUTEUR_ENTETE + (static_cast<double>(_minutes(t)) / 60.0 - heure_min) * HAUTEUR_HEURE;
}

// Gives the day and the full hour of the cell under a point, for creating a lesson there. In a
// grid starting at 8, a point one and a half rows down gives "09:00". The month view, the header
// and the hour scale give nothing.
std::optional<std::pair<QDate, QString>> Agenda::case_sous(const QPointF& position) const {
    if (mode == QLatin1String("mois")) return std::nullopt;
    if (position.x() < LARGEUR_HEURES || position.y() < HAUTEUR_ENTETE) return std::nullopt;
    const auto [n, largeur] = _colonnes();
    if (largeur <= 0) return std::nullopt;
    const int colonne = static_cast<int>(std::floor((position.x() - LARGEUR_HEURES) / largeur));
    if (colonne < 0 || colonne >= n) return std::nullopt;
    const int heure = heure_min + static_cast<int>(std::floor((position.y() - HAUTEUR_ENTETE) / HAUTEUR_HEURE));
    // Past the 23:00 row no time field could take the hour.
    if (heure > HEURE_DERNIERE_CASE) return std::nullopt;
    return std::make_pair(_jours_montres().at(static_cast<std::size_t>(colonne)),
                          deux_chiffres(heure) + QStringLiteral(":00"));
}

QFont Agenda::_police(double taille, bool gras, bool barree) const {
    // A paint asks for a handful of fonts thousands of times: each is made once per paint.
    const int cle = static_cast<int>(std::lround(taille * 10)) * 4 + (gras ? 2 : 0) + (barree ? 1 : 0);
    // The days of a large week are painted on several threads at once.
    const QMutexLocker garde(&polices_verrou_);
    const auto trouvee = polices_.constFind(cle);
    // The key holds tenths of a point with the two styles in its low bits: bold 8.5 is 85 * 4 + 2
    // = 342. Two sizes closer than a tenth could share a key, so the exact size is checked too.
    // The font is returned by copy, since another thread may change the table once the lock is
    // released.
    if (trouvee != polices_.constEnd() && trouvee->pointSizeF() == taille) return *trouvee;
    QFont f = font();
    f.setPointSizeF(taille);
    if (gras) f.setWeight(QFont::DemiBold);
    f.setStrikeOut(barree);
    polices_.insert(cle, f);
    return f;
}

// Gathers what the picture depends on. Anything new that the painting reads has to be added here
// as well, or a change to it would leave the old image on screen.
Agenda::EtatPeint Agenda::_etat_present() const {
    EtatPeint e;
    e.modele = _modeles_poses;
    e.taille = size();
    e.ratio = devicePixelRatioF();
    e.police = font();
    e.theme = theme::Theme::actuel();
    e.mode = mode;
    e.courant = courant;
    e.date_courante = date_courante;
    e.teinte_par = teinte_par;
    e.reference = reference;
    e.rangs = rangs;
    e.heure_min = heure_min;
    e.heure_max = heure_max;
    // The date and the minute come from one reading of the clock, so they belong together even
    // around midnight.
    const QDateTime maintenant_ = jour_de_l_ecole::maintenant(*horloge);
    e.aujourdhui = maintenant_.date();
    // The minute moves only the current time's line, drawn across today's column of a grid: a
    // week or a month without today keeps its image as the clock turns.
    if (mode != QLatin1String("mois")) {
        const std::vector<QDate> jours = _jours_montres();
        if (std::find(jours.begin(), jours.end(), e.aujourdhui) != jours.end())
            e.minute = maintenant_.time().hour() * 60 + maintenant_.time().minute();
    }
    return e;
}

void Agenda::paintEvent(QPaintEvent* evenement) {
    EtatPeint present = _etat_present();
    if (_etat_peint && *_etat_peint == present && !_image_peinte.isNull()) {
        // Nothing the grid is made of moved: the exposed part of the last image, as it was.
        QPainter ecran(this);
        const QRect zone = evenement->rect();
        // The source rectangle is in the image's own pixels, the target in widget coordinates: at
        // a ratio of 2, an exposed area starting at x = 100 is read from x = 200.
        ecran.drawImage(QRectF(zone), _image_peinte,
                        QRectF(QPointF(zone.topLeft()) * present.ratio, QSizeF(zone.size()) * present.ratio));
        return;
    }
    const theme::Theme& t = theme::Theme::actuel();
    const qreal ratio = present.ratio;
    // The image has the screen's real pixels, 600 × 450 for a 400 × 300 widget at a ratio of 1.5.
    // Giving it the ratio lets the painting go on in widget coordinates.
    QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    auto peindre = [this, &t, &image] {
        // The painter is local to this lambda, so it has finished with the image before the caller
        // is told that the work is done.
        QPainter peintre(&image);
        peintre.setRenderHint(QPainter::Antialiasing, true);
        peintre.fillRect(rect(), couleur(t.fond_2));
        // The blocks are rebuilt with the picture they describe. The fonts are made again because
        // the widget's own font, from which they derive, may have changed.
        blocs.clear();
        polices_.clear();
        // Nothing of a paint may leave it: what was drawn until a fault stays on screen.
        try {
            if (mode == QLatin1String("mois"))
                _peindre_mois(peintre, t);
            else
                _peindre_grille(peintre, t);
        } catch (const std::exception& e) {
            qWarning("Agenda : peinture interrompue : %s", e.what());
        } catch (...) {
            qWarning("Agenda : peinture interrompue.");
        }
    };
    // Qt's raster engine hands every translucent shape of more than a few dozen lines to the
    // global thread pool and waits for it: a week of everybody is thousands of such hand-overs.
    // Painted from a thread of that pool, the engine draws each shape at once. The window thread
    // waits for the image, or paints it itself when no thread of the pool is free: the model is
    // not touched meanwhile.
    ++grilles_peintes;
    // The index is built before the painting starts and then only read, so several threads can
    // look up their days in it without a lock.
    _ranger_par_jour();
    QSemaphore fini;
    // `tryStart` refuses rather than queues when the pool is busy, so the window does not wait
    // behind other work. The captured references stay valid because this function does not go on
    // until the semaphore is released.
    if (QThreadPool::globalInstance()->tryStart([&peindre, &fini] {
            peindre();
            fini.release();
        }))
        fini.acquire();
    else
        peindre();
    // The index holds positions in the present list of lessons, so it does not outlive the paint.
    _jours_peints.reset();
    QPainter ecran(this);
    ecran.drawImage(QPointF(0, 0), image);
    // The image and the state it was painted from are stored together. That state was read before
    // painting, so a minute that passed meanwhile makes the next paint draw again.
    _image_peinte = std::move(image);
    _etat_peint = std::move(present);
}

void Agenda::_peindre_grille(QPainter& p, const theme::Theme& t) {
    // The layers are painted from back to front: bands and today's column, hour lines, day labels,
    // lessons, then the current time. Moving one changes what covers what.
    const int W = width(), H = height();
    const std::vector<QDate> jours = _jours_montres();
    const auto [n, largeur] = _colonnes();
    auto x = [largeur = largeur](int i) { return LARGEUR_HEURES + i * largeur; };
    const QDate auj = aujourdhui();
    const QColor bord = couleur(t.bord);

    // 1-2. Header band and today's column.
    p.fillRect(QRectF(0, 0, W, HAUTEUR_ENTETE), couleur(t.fond_3));
    int i_auj = -1;
    for (int i = 0; i < n; ++i)
        if (jours[static_cast<std::size_t>(i)] == auj) i_auj = i;
    if (i_auj >= 0) p.fillRect(QRectF(x(i_auj), HAUTEUR_ENTETE, largeur, H), couleur(t.accent_fond));

    // 3. Hour scale.
    QPen ligne(bord, 1);
    QPen pointille(bord, 1, Qt::DotLine);
    p.setFont(_police(8.5));
    // The last hour has its line and label too, as the lower edge of the grid, but no dotted line
    // below it.
    for (int h = heure_min; h <= heure_max; ++h) {
        const double y = HAUTEUR_ENTETE + static_cast<double>(h - heure_min) * HAUTEUR_HEURE;
        const int yi = static_cast<int>(y);
        p.setPen(ligne);
        p.drawLine(48, yi, W, yi);
        if (h < heure_max) {
            p.setPen(pointille);
            p.drawLine(LARGEUR_HEURES, static_cast<int>(y + 28), W, static_cast<int>(y + 28));
        }
        p.setPen(couleur(t.texte_faible));
        p.drawText(QRect(0, yi - 8, 42, 16), Qt::AlignRight | Qt::AlignVCenter,
                   deux_chiffres(h) + QStringLiteral(":00"));
    }

    // 4. Day columns and their labels.
    const QFont police_jour = _police(9.5, true);
    p.setFont(police_jour);
    const QFontMetricsF mesure(police_jour);
    for (int i = 0; i < n; ++i) {
        const QDate jour = jours[static_cast<std::size_t>(i)];
        const int xi = static_cast<int>(x(i));
        p.setPen(ligne);
        p.drawLine(xi, 0, xi, H);
        QString etiquette;
        if (mode == QLatin1String("jour")) {
            QString nom = JOURS.at(jour.dayOfWeek() - 1);
            nom[0] = nom.at(0).toUpper();
            etiquette =
                nom + QLatin1Char(' ') + QString::number(jour.day()) + QLatin1Char(' ') + MOIS.at(jour.month() - 1);
        } else {
            etiquette = JOURS_COURTS.at(jour.dayOfWeek() - 1) + QLatin1Char(' ') + QString::number(jour.day());
        }
        if (i != i_auj) {
            p.setPen(couleur(t.texte));
            p.drawText(QRect(xi, 0, static_cast<int>(largeur), HAUTEUR_ENTETE), Qt::AlignCenter, etiquette);
        } else {
            // The pill is as wide as its text plus 18 and is centred in the column, so it follows
            // the length of the label.
            const double w = mesure.horizontalAdvance(etiquette) + 18;
            const QRectF pastille(x(i) + (largeur - w) / 2, 6, w, HAUTEUR_ENTETE - 12);
            p.setPen(Qt::NoPen);
            p.setBrush(couleur(t.accent));
            p.drawRoundedRect(pastille, pastille.height() / 2, pastille.height() / 2);
            p.setBrush(Qt::NoBrush);
            p.setPen(couleur(t.fond_2));
            p.drawText(pastille, Qt::AlignCenter, etiquette);
        }
    }

    // 5. The line under the header.
    p.setPen(ligne);
    p.drawLine(0, HAUTEUR_ENTETE, W, HAUTEUR_ENTETE);

    // 6. Closed days and lessons. A week of many lessons has each day painted on a thread of the
    // pool into an image of its own column, laid over the grid once all are done: every block
    // stays inside its day's column.
    const int sans_rang = static_cast<int>(rangs.size());
    // The sort keys are worked out once per lesson, so that the comparisons do not read the JSON
    // again.
    struct Cle {
        int debut;
        int rang;
        QString classe;
        const Json* creneau;
    };
    // Each painted day has its own image and its own blocks, so the threads write to nothing in
    // common.
    struct Colonne {
        QImage image;
        double origine = 0;
        std::vector<Bloc> blocs;
    };
    // The list has its full size before any thread starts: the threads keep references to its
    // elements, which a later growth would move.
    std::vector<Colonne> colonnes(static_cast<std::size_t>(n));
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // A single day stays on the calling thread however many lessons it has, since there is nothing
    // to share out.
    const bool par_jour = creneaux.size() >= LECONS_PEINTES_PAR_JOUR && n > 1;
    const auto peindre_le_jour = [&, largeur = largeur](int i, QPainter& q, std::vector<Bloc>& faits) {
        const QDate jour = jours[static_cast<std::size_t>(i)];
        // A closed day is hatched with its reason and left at once: its lessons are not painted
        // and get no block, so a click there finds none.
        const QString conge = conges::conge_du(conges, jour);
        if (!conge.isEmpty()) {
            _hachurer(q, t, QRectF(x(i) + 1, HAUTEUR_ENTETE + 1, largeur - 1, H - HAUTEUR_ENTETE), conge);
            return;
        }
        std::vector<Cle> cles;
        for (const Json* c : _du_jour(jour)) {
            const auto debut = _heure(valeurs::champ(*c, "heure_debut"));
            // Lessons with an unreadable time are left out here, which is what allows the times to
            // be dereferenced without a test further down.
            if (!debut || !_heure(valeurs::champ(*c, "heure_fin"))) continue;
            cles.push_back({_minutes(*debut), rangs.value(texte_de(*c, "classe"), sans_rang),
                            valeurs::texte(valeurs::champ(*c, "classe_nom")), c});
        }
        // The order by start is what `_repartir` needs. Among lessons starting together, rank and
        // then class name settle the lanes from left to right, and equal ones keep the order they
        // were posed in.
        std::stable_sort(cles.begin(), cles.end(), [](const Cle& a, const Cle& b) {
            if (a.debut != b.debut) return a.debut < b.debut;
            if (a.rang != b.rang) return a.rang < b.rang;
            return valeurs::comparer(a.classe, b.classe) < 0;
        });
        std::vector<const Json*> tries;
        tries.reserve(cles.size());
        for (const Cle& k : cles) tries.push_back(k.creneau);
        const std::vector<Piste> pistes = _repartir(tries);
        for (std::size_t k = 0; k < tries.size(); ++k) {
            const Json& c = *tries[k];
            const auto [piste, nb] = pistes[k];
            // In a column 126 wide with two lanes, 120 are shared out: lane 1 starts 3 + 60 from
            // the column's edge and is 60 - 2 = 58 wide, which leaves a gap between neighbours.
            const double gauche = x(i) + 3 + piste * (largeur - 6) / nb;
            const double w = (largeur - 6) / nb - 2;
            const double y0 = _y(*_heure(valeurs::champ(c, "heure_debut")));
            const double y1 = _y(*_heure(valeurs::champ(c, "heure_fin")));
            // The lower limits keep a lesson with no duration, or one lane among very many,
            // visible and within reach of the mouse. Narrow lanes may then overlap.
            const QRectF cadre(gauche, y0 + 1, std::max(w, 8.0), std::max(y1 - y0 - 2, 14.0));
            _peindre_bloc(q, t, c, cadre, nb > 1);
            faits.push_back({&c, cadre});
        }
    };
    if (!par_jour) {
        for (int i = 0; i < n; ++i) peindre_le_jour(i, p, blocs);
    } else {
        const auto colonne = [&, largeur = largeur](int i) {
            Colonne& col = colonnes[static_cast<std::size_t>(i)];
            // The image starts about two pixels before the column, leaving room for outlines. With
            // the column at 170.4 the origin is 168, and the shift below lets the same coordinates
            // serve here and when painting straight on the grid.
            col.origine = std::floor(x(i)) - 2;
            col.image =
                QImage((QSizeF(std::ceil(largeur) + 6, H) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            col.image.setDevicePixelRatio(ratio);
            col.image.fill(Qt::transparent);
            QPainter q(&col.image);
            q.setRenderHint(QPainter::Antialiasing, true);
            q.translate(-col.origine, 0);
            peindre_le_jour(i, q, col.blocs);
        };
        QSemaphore finis;
        int lances = 0;
        std::vector<int> ici;
        // Column 0 is kept for the present thread. A day the pool refuses goes into `ici` and is
        // painted here as well, so the grid is completed even with no free thread.
        for (int i = 1; i < n; ++i) {
            if (QThreadPool::globalInstance()->tryStart([&colonne, &finis, i] {
                    colonne(i);
                    finis.release();
                }))
                ++lances;
            else
                ici.push_back(i);
        }
        colonne(0);
        for (const int i : ici) colonne(i);
        // This waits for exactly the columns that were started. They use variables of this
        // function by reference, so it must not return or read their results before that.
        finis.acquire(lances);
        // The columns are put together by one thread, in the order of the days, so `blocs` comes
        // out as if the days had been painted one after the other.
        for (Colonne& col : colonnes) {
            p.drawImage(QPointF(col.origine, 0), col.image);
            blocs.insert(blocs.end(), col.blocs.begin(), col.blocs.end());
        }
    }

    // 7. The current time, across today's column, over everything.
    if (i_auj >= 0) {
        const QTime m = maintenant();
        // The line stops before the last hour: in a grid ending at 18 it is drawn at 17:59 and no
        // longer at 18:00.
        if (heure_min <= m.hour() && m.hour() < heure_max) {
            const double y = _y(QTime(m.hour(), m.minute()));
            const double x0 = x(i_auj);
            p.setPen(QPen(couleur(t.erreur), 2));
            p.drawLine(QPointF(std::floor(x0), std::floor(y)), QPointF(std::floor(x0 + largeur), std::floor(y)));
            p.setPen(Qt::NoPen);
            p.setBrush(couleur(t.erreur));
            p.drawEllipse(QRectF(x0 - 4, y - 4, 8, 8));
            p.setBrush(Qt::NoBrush);
        }
    }
}

void Agenda::_hachurer(QPainter& p, const theme::Theme& t, const QRectF& cadre, const QString& nom, bool petit) {
    p.fillRect(cadre, couleur(t.fond_3));
    p.setPen(Qt::NoPen);
    p.setBrush(QBrush(couleur(t.bord), Qt::BDiagPattern));
    p.drawRect(cadre);
    p.setBrush(Qt::NoBrush);
    p.setFont(_police(petit ? 7.5 : 8.5, true));
    const QFontMetricsF mesure(p.font());
    const double a = mesure.horizontalAdvance(nom);
    const double largeur = std::min(cadre.width() - 8, a + 14);
    // The reason gets a second line when it is wider than its label can be. A text 120 wide in a
    // frame of 100 wants 134 and gets 92, so the height is taken for two lines.
    const double hauteur = mesure.height() * (a + 14 > largeur ? 2 : 1) + 6;
    QRectF etiquette(0, 0, largeur, hauteur);
    etiquette.moveCenter(cadre.center());
    p.setBrush(couleur(t.fond_2));
    p.setPen(QPen(couleur(t.bord), 1));
    p.drawRoundedRect(etiquette, 4, 4);
    p.setBrush(Qt::NoBrush);
    p.setPen(couleur(t.texte_faible));
    p.drawText(etiquette.toRect(), Qt::AlignCenter | Qt::TextWordWrap, nom);
}

void Agenda::_peindre_bloc(QPainter& p, const theme::Theme& t, const Json& c, const QRectF& cadre, bool compact) {
    const QString statut = statut_de(c);
    const bool annule = statut == occurrences::ANNULE;
    const QColor teinte = couleur(teinte_de(t, c));
    const QString date = texte_de(c, "date");
    // The date tells apart lessons that carry the same identifier on different days. When the
    // selection or the lesson has no date, the identifier is enough.
    const bool choisi = !courant.isEmpty() && texte_de(c, "id") == courant &&
                        (date_courante.isEmpty() || date.isEmpty() || date == date_courante);

    const QColor fond = annule ? couleur(t.fond_3) : opacite(teinte, t.est_sombre() ? 0.24 : 0.13);
    const QColor bord = annule ? couleur(t.erreur) : opacite(teinte, 0.55);
    // The selection's outline replaces the dashes of an added or cancelled lesson; its status can
    // still be read from the stripe on the left.
    QPen stylo = choisi ? QPen(couleur(t.accent), 2) : QPen(bord, 1);
    if (!choisi) {
        if (statut == occurrences::AJOUTE)
            stylo = QPen(QBrush(couleur(t.ok)), 1.5, Qt::DashLine);
        else if (annule)
            stylo = QPen(QBrush(bord), 1, Qt::DashLine);
    }
    p.setPen(stylo);
    p.setBrush(fond);
    p.drawRoundedRect(cadre, 4, 4);

    const QRectF lisere(cadre.left() + 1, cadre.top() + 1, 3, cadre.height() - 2);
    p.setPen(Qt::NoPen);
    p.setBrush(statut != QLatin1String("normal") ? couleur(_encre_du_statut(t, statut)) : teinte);
    p.drawRoundedRect(lisere, 1.5, 1.5);
    p.setBrush(Qt::NoBrush);

    const QRect interieur = cadre.adjusted(8, 3, -4, -2).toRect();
    p.setFont(_police(8.5, true, annule));
    p.setPen(couleur(annule ? t.texte_tenu : t.texte));
    // A block too narrow for any text (a lane among hundreds) is a coloured bar: its texts are
    // not even made.
    if (interieur.width() <= 0 && cadre.adjusted(6, 3, -2, -2).toRect().width() <= 0) return;
    // From here three layouts follow from the block's size: title and details, a wrapped title for
    // a lane that shares its column, or a single line for a block less than 30 high.
    const auto [titre, second] = _titre_de(c);
    const QString heures = debut_de(c, "heure_debut", 5) + QStringLiteral("–") + debut_de(c, "heure_fin", 5);
    const QString etat = occurrences::description(c);
    struct Ligne {
        QString texte;
        QString encre;
        bool gras;
    };
    // The order is the priority: when the block is too short, the lines at the end are the ones
    // that drop out. An empty text takes no room.
    const Ligne lignes[] = {
        {etat, _encre_du_statut(t, statut), true},
        {!valeurs::vide(valeurs::champ(c, "_local")) ? QStringLiteral("à envoyer") : QString(), t.alerte, true},
        {second.isEmpty() ? heures : heures + QStringLiteral(" · ") + second, t.texte_faible, false},
        {texte_de(c, "enseignant_nom"), t.texte_faible, false},
        {texte_de(c, "salle"), t.texte_faible, false},
    };

    const int drapeaux = Qt::AlignTop | Qt::AlignLeft;
    // A rectangle with no width shows no text: what would be drawn there would only spill over
    // the neighbouring blocks.
    if (interieur.width() <= 0 && (cadre.height() < 30 || !compact)) return;
    if (cadre.height() >= 30 && !compact) {
        p.drawText(interieur, drapeaux, _coupe(p, titre, interieur.width()));
        int y = 15;
        for (const Ligne& l : lignes) {
            if (l.texte.isEmpty()) continue;
            // With 40 of inner height, lines start at 15 and at 28, the second ending exactly at
            // 40; the next would start at 41, so the loop stops.
            if (y + 12 > interieur.height()) break;
            // In a cancelled lesson the bold lines, which tell its state, are not struck through
            // while the other details are.
            p.setFont(_police(8, l.gras, annule && !l.gras));
            p.setPen(couleur(l.encre));
            p.drawText(interieur.adjusted(0, y, 0, 0), drapeaux, _coupe(p, l.texte, interieur.width()));
            y += 13;
        }
    } else if (cadre.height() >= 30) {
        const QRect etroit = cadre.adjusted(6, 3, -2, -2).toRect();
        if (etroit.width() <= 0) return;
        p.setFont(_police(7.5, true, annule));
        QRect occupe;
        // The drawing call also reports the room the wrapped title took, and the second text is
        // added when about one line is left under it.
        p.drawText(etroit, drapeaux | Qt::TextWordWrap, titre, &occupe);
        if (!second.isEmpty() && occupe.height() + 12 < etroit.height()) {
            p.setFont(_police(7, false, annule));
            p.setPen(couleur(t.texte_faible));
            p.drawText(etroit.adjusted(0, occupe.height() + 2, 0, 0), drapeaux, _coupe(p, second, etroit.width()));
        }
    } else {
        p.drawText(interieur, Qt::AlignVCenter | Qt::AlignLeft, _coupe(p, titre, interieur.width()));
    }
}

void Agenda::_peindre_mois(QPainter& p, const theme::Theme& t) {
    const QDate ref = reference.isValid() ? reference : aujourdhui();
    const auto semaines = semaines_du_mois(ref);
    const double w = width() / 7.0;
    const QDate auj = aujourdhui();
    const QColor bord = couleur(t.bord);

    p.fillRect(QRectF(0, 0, width(), HAUTEUR_ENTETE), couleur(t.fond_3));
    p.setFont(_police(9, true));
    p.setPen(couleur(t.texte));
    for (int i = 0; i < 7; ++i)
        p.drawText(QRect(static_cast<int>(i * w), 0, static_cast<int>(w), HAUTEUR_ENTETE), Qt::AlignCenter,
                   JOURS_COURTS.at(i));
    p.setPen(QPen(bord, 1));
    p.drawLine(0, HAUTEUR_ENTETE, width(), HAUTEUR_ENTETE);

    // 24 pixels are set aside and each lesson takes 16: a cell 104 high would show (104 - 24) / 16
    // = 5 lessons.
    const int lignes_max = (HAUTEUR_SEMAINE_MOIS - 24) / 16;
    for (std::size_t s = 0; s < semaines.size(); ++s) {
        const double y = HAUTEUR_ENTETE + HAUTEUR_SEMAINE_MOIS * static_cast<double>(s);
        for (int i = 0; i < 7; ++i) {
            const int numero = semaines[s][static_cast<std::size_t>(i)];
            const double x = i * w;
            const QRectF cellule(x, y, w, HAUTEUR_SEMAINE_MOIS);
            if (numero == 0) p.fillRect(cellule, couleur(t.fond_3));
            p.setPen(QPen(bord, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRect(cellule);
            // This comes before the date is made, since a day 0 would not give a valid one.
            if (numero == 0) continue;
            const QDate date(ref.year(), ref.month(), numero);
            const bool est_aujourdhui = date == auj;
            if (est_aujourdhui) {
                // The fill is drawn one pixel inside the cell so as not to cover the border
                // already painted.
                p.fillRect(cellule.adjusted(1, 1, -1, -1), couleur(t.accent_fond));
                p.setPen(Qt::NoPen);
                p.setBrush(couleur(t.accent));
                p.drawEllipse(QRectF(x + 3, y + 2, 20, 18));
                p.setBrush(Qt::NoBrush);
            }
            p.setFont(_police(8.5, true));
            p.setPen(couleur(est_aujourdhui ? t.fond_2 : t.texte));
            p.drawText(QRect(static_cast<int>(x) + 3, static_cast<int>(y) + 2, 20, 18), Qt::AlignCenter,
                       QString::number(numero));

            const QString conge = conges::conge_du(conges, date);
            if (!conge.isEmpty()) {
                _hachurer(p, t, cellule.adjusted(1, 22, -1, -1), conge, true);
                // A closed day shows its reason instead of its lessons, and leaves no block to
                // click.
                continue;
            }
            std::vector<std::pair<int, const Json*>> lecons;
            for (const Json* c : _du_jour(date)) {
                const auto debut = _heure(valeurs::champ(*c, "heure_debut"));
                if (!debut || !_heure(valeurs::champ(*c, "heure_fin"))) continue;
                lecons.emplace_back(_minutes(*debut), c);
            }
            std::stable_sort(lecons.begin(), lecons.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            // Lessons beyond the limit are neither painted nor given a block, so they cannot be
            // clicked in this view; the count at the bottom of the cell stands for them.
            const int montrees = std::min(static_cast<int>(lecons.size()), lignes_max);
            for (int r = 0; r < montrees; ++r) {
                const Json& c = *lecons[static_cast<std::size_t>(r)].second;
                const QRectF ligne(x + 4, y + 22 + 16 * r, w - 8, 14);
                const QString statut = statut_de(c);
                const bool annule = statut == occurrences::ANNULE;
                const QColor teinte = couleur(teinte_de(t, c));
                p.setPen(Qt::NoPen);
                p.setBrush(annule ? couleur(t.fond_3) : opacite(teinte, t.est_sombre() ? 0.24 : 0.13));
                p.drawRoundedRect(ligne, 3, 3);
                p.setBrush(statut != QLatin1String("normal") ? couleur(_encre_du_statut(t, statut)) : teinte);
                p.drawRect(QRectF(ligne.left(), ligne.top(), 3, ligne.height()));
                p.setBrush(Qt::NoBrush);
                p.setFont(_police(7.5, false, annule));
                p.setPen(couleur(annule ? t.texte_tenu : t.texte));
                const QString prefixe = statut == occurrences::MODIFIE  ? QStringLiteral("↻ ")
                                        : statut == occurrences::AJOUTE ? QStringLiteral("+ ")
                                                                        : QString();
                const QString texte = prefixe + debut_de(c, "heure_debut", 5) + QLatin1Char(' ') + _titre_de(c).first;
                const QRect zone_texte = QRect(static_cast<int>(ligne.left()) + 6, static_cast<int>(ligne.top()),
                                               static_cast<int>(ligne.width()) - 8, static_cast<int>(ligne.height()));
                p.drawText(zone_texte, Qt::AlignLeft | Qt::AlignVCenter, _coupe(p, texte, zone_texte.width()));
                blocs.push_back({&c, ligne});
            }
            if (static_cast<int>(lecons.size()) > lignes_max) {
                p.setFont(_police(7.5, true));
                // With 8 lessons and room for 5, the cell ends with "+3".
                p.setPen(couleur(t.texte_faible));
                p.drawText(QRect(static_cast<int>(x) + 6, static_cast<int>(y) + HAUTEUR_SEMAINE_MOIS - 16,
                                 static_cast<int>(w) - 12, 14),
                           Qt::AlignLeft | Qt::AlignTop,
                           QStringLiteral("+") + QString::number(static_cast<int>(lecons.size()) - lignes_max));
            }
        }
    }
}

// ==== gestures ====

const Bloc* Agenda::_bloc_sous(const QPointF& position) const {
    // The search runs backwards because blocks may overlap, and the one painted last is the one
    // seen on top.
    for (auto it = blocs.rbegin(); it != blocs.rend(); ++it)
        if (it->cadre.contains(position)) return &*it;
    return nullptr;
}

void Agenda::mousePressEvent(QMouseEvent* evenement) {
    if (evenement->button() != Qt::LeftButton) return;
    const Bloc* bloc = _bloc_sous(evenement->position());
    if (!bloc) return;
    // A copy: the screen may place the agenda again from its handler.
    const Json lecon = *bloc->creneau;
    // The selection is set before the signal, so a handler already finds the new one. It is part
    // of the painted state, hence the new paint.
    courant = texte_de(lecon, "id");
    date_courante = texte_de(lecon, "date");
    // This is noted before the signal, whose handler may change `date_courante`.
    const bool date = !date_courante.isEmpty();
    Q_EMIT choisi(lecon);
    update();
    if (date) {
        // `touche` is not sent yet: the lesson waits here until the timer shows that no second
        // click followed. An undated lesson sends `choisi` alone.
        _touche = lecon;
        _clic->start();
    }
}

void Agenda::keyPressEvent(QKeyEvent* evenement) {
    // The agenda has no scroll bar of its own: it walks up its parents and moves the nearest
    // scroll area that holds it.
    QScrollBar* barre = nullptr;
    for (QWidget* w = parentWidget(); w && !barre; w = w->parentWidget())
        if (auto* zone = qobject_cast<QAbstractScrollArea*>(w)) barre = zone->verticalScrollBar();
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    switch (evenement->key()) {
    case Qt::Key_PageDown: action = QAbstractSlider::SliderPageStepAdd; break;
    case Qt::Key_PageUp: action = QAbstractSlider::SliderPageStepSub; break;
    case Qt::Key_Down: action = QAbstractSlider::SliderSingleStepAdd; break;
    case Qt::Key_Up: action = QAbstractSlider::SliderSingleStepSub; break;
    case Qt::Key_End: action = QAbstractSlider::SliderToMaximum; break;
    case Qt::Key_Home: action = QAbstractSlider::SliderToMinimum; break;
    default: break;
    }
    // Other keys, keys with a modifier, and any key when there is nothing to scroll go to the base
    // class, so shortcuts higher up still receive them.
    if (!barre || action == QAbstractSlider::SliderNoAction || evenement->modifiers() != Qt::NoModifier) {
        QWidget::keyPressEvent(evenement);
        return;
    }
    barre->triggerAction(action);
    evenement->accept();
}

void Agenda::hideEvent(QHideEvent* evenement) {
    // A click still waiting is dropped, so that no dialog is asked for by an agenda no longer on
    // show.
    _clic->stop();
    _touche.reset();
    QWidget::hideEvent(evenement);
}

void Agenda::_sur_clic_simple() {
    if (!_touche) return;
    const Json lecon = std::move(*_touche);
    // Moving out of an optional does not empty it, hence the reset. It comes before the signal, so
    // the handler finds no click pending.
    _touche.reset();
    Q_EMIT touche(lecon);
}

void Agenda::mouseDoubleClickEvent(QMouseEvent* evenement) {
    // The first press of a double click has started the timer; stopping it means that `ouvre` is
    // sent without a `touche` after it.
    _clic->stop();
    _touche.reset();
    if (const Bloc* bloc = _bloc_sous(evenement->position())) {
        // The lesson is copied because a handler that places the agenda again destroys the one the
        // block points to.
        const Json lecon = *bloc->creneau;
        Q_EMIT ouvre(lecon);
        return;
    }
    const auto cellule = case_sous(evenement->position());
    if (!cellule) return;
    // On an empty cell the signal carries the weekday's name and the hour, not the date: it asks
    // for a weekly slot.
    Q_EMIT cree(JOURS.at(cellule->first.dayOfWeek() - 1), cellule->second);
}

// Builds the menu without showing it. A dated lesson gets the actions on itself; an empty cell or
// a lesson without a readable date gets those that create one. The result is null when writing is
// off or when the point is in no cell.
widgets::MenuContextuel* Agenda::menu_pour(const QPointF& position) {
    if (!ecriture) return nullptr;
    const Bloc* bloc = _bloc_sous(position);
    std::optional<QDate> date;
    if (bloc && !valeurs::vide(valeurs::champ(*bloc->creneau, "date")))
        date = occurrences::jour_de(valeurs::champ(*bloc->creneau, "date"));
    auto jour_mois = [](const QDate& d) {
        return QString::number(d.day()) + QLatin1Char(' ') + MOIS.at(d.month() - 1);
    };
    if (date) {
        auto* menu = new widgets::MenuContextuel(this);
        // The actions run later, when the block may be gone, so they carry their own copy of the
        // lesson.
        const Json lecon = *bloc->creneau;
        menu->geste(QStringLiteral("Changer ce cours le ") + jour_mois(*date) + QStringLiteral("…"),
                    [this, lecon] { Q_EMIT touche(lecon); });
        // Changing the weekly slot is offered only for a lesson that names one; a lesson that
        // exists on its date alone has none.
        if (!texte_de(lecon, "creneau").isEmpty())
            menu->geste(QStringLiteral("Modifier le créneau, toutes les semaines…"),
                        [this, lecon] { Q_EMIT ouvre(lecon); });
        return menu;
    }
    const auto cellule = case_sous(position);
    if (!cellule) return nullptr;
    auto* menu = new widgets::MenuContextuel(this);
    const QDate d = cellule->first;
    const QString heure = cellule->second;
    // The two actions need different things: the full date for a lesson held once, the weekday's
    // name for one that comes back each week.
    const QString iso = d.toString(Qt::ISODate);
    const QString nom = JOURS.at(d.dayOfWeek() - 1);
    menu->geste(QStringLiteral("Un cours le ") + jour_mois(d) + QStringLiteral(" seulement…"),
                [this, iso, heure] { Q_EMIT ajoute(iso, heure); });
    menu->geste(QStringLiteral("Un créneau chaque ") + nom + QStringLiteral("…"),
                [this, nom, heure] { Q_EMIT cree(nom, heure); });
    return menu;
}

void Agenda::contextMenuEvent(QContextMenuEvent* evenement) {
    // The last menu is kept until the next request and then deleted through the event loop, since
    // it may still be handling an event. `dernier_menu` becomes null when the new point has no
    // menu.
    if (dernier_menu) dernier_menu->deleteLater();
    dernier_menu = menu_pour(QPointF(evenement->pos()));
    if (dernier_menu) dernier_menu->ouvrir(evenement->globalPos());
}

}  // namespace calendrier
