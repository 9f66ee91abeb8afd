/*
 * Keeps the timetable's label tables and date helpers, draws the occupancy preview and runs the
 * weekly-slot form that feeds it. A change in one of the form's watched fields calls `actualiser`,
 * which reads the slots from the mirror, keeps those that may clash, has `occurrences` judge them
 * against the typed values, sorts them into tracks and hands the result to `poser`. The preview
 * stores its own copy and derives its hour range from it, so the height, the geometry helpers and
 * the painter all work from one state. `valider` goes through the same recomputation before the
 * base class may send. `inscrire` hooks the form to the resource screens.
 */
#include "ui/enseignant/creneau.h"

#include "api/client.h"
#include "regles/emploi/occurrences.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/pages_ouvertes.h"
#include "ui/ressource/ressource.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace emploi_souple {

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. The same holds for the two tables below.
const Paires& NATURES() {
    static const Paires t = {{QStringLiteral("annule"), QStringLiteral("Cours annulé")},
                             {QStringLiteral("modifie"), QStringLiteral("Cours modifié")},
                             {QStringLiteral("ajoute"), QStringLiteral("Cours ajouté")}};
    return t;
}

const Paires& SCENARIOS() {
    static const Paires t = {{QStringLiteral("annulation"), QStringLiteral("Annulation")},
                             {QStringLiteral("remplacement"), QStringLiteral("Remplacement de l'enseignant")},
                             {QStringLiteral("autre_cours"), QStringLiteral("Un autre cours à la place")},
                             {QStringLiteral("deplacement"), QStringLiteral("Cours déplacé")},
                             {QStringLiteral("echange"), QStringLiteral("Échange de deux cours")},
                             {QStringLiteral("rattrapage"), QStringLiteral("Cours ajouté")},
                             {QStringLiteral("autre"), QStringLiteral("Autre changement")}};
    return t;
}

const Paires& SCENARIOS_DU_COURS() {
    static const Paires t = {{QStringLiteral("annuler"), QStringLiteral("Annuler ce jour")},
                             {QStringLiteral("remplacer"), QStringLiteral("Remplacer l'enseignant")},
                             {QStringLiteral("autre_cours"), QStringLiteral("Un autre cours à la place")},
                             {QStringLiteral("deplacer"), QStringLiteral("Déplacer")},
                             {QStringLiteral("echanger"), QStringLiteral("Échanger")},
                             {QStringLiteral("a_partir"), QStringLiteral("À partir de cette semaine")}};
    return t;
}

// The search is linear and the comparison exact, case included; if a code were listed twice, the
// first label would win.
QString libelle(const Paires& table, const QString& code) {
    for (const auto& [c, l] : table)
        if (c == code) return l;
    return {};
}

QString date_longue(const QDate& jour) {
    const int n = jour.dayOfWeek() - 1;  // 0 for Monday
    // `dayOfWeek` counts from 1 for Monday, so Sunday gives 6, past the end of a Monday to
    // Saturday list, and takes the fallback name.
    const QString nom = n >= 0 && n < occurrences::JOURS.size() ? occurrences::JOURS.at(n) : QStringLiteral("dimanche");
    // `value` gives an empty text for a month index outside the table, where `at` would stop a
    // debug build.
    return nom + QLatin1Char(' ') + QString::number(jour.day()) + QLatin1Char(' ') + MOIS.value(jour.month() - 1);
}

QDate _qdate(const QDate& jour) { return QDate(jour.year(), jour.month(), jour.day()); }
QDate _depuis_qdate(const QDate& valeur) { return QDate(valeur.year(), valeur.month(), valeur.day()); }

QTime _qtime(const Json& valeur) {
    const std::optional<QTime> h = occurrences::heure_de(valeur);
    return h ? QTime(h->hour(), h->minute()) : QTime(8, 0);
}

QTime _qtime(const QTime& valeur) { return valeur.isValid() ? QTime(valeur.hour(), valeur.minute()) : QTime(8, 0); }

// The frame is created without a parent: the caller must put it in a layout or give it one, or
// nothing deletes it. The layout and the title belong to the frame and go with it.
std::pair<QFrame*, QVBoxLayout*> _cadre(const QString& titre) {
    auto* cadre = new QFrame;
    cadre->setObjectName(QStringLiteral("Carte"));
    auto* disposition = new QVBoxLayout(cadre);
    disposition->setContentsMargins(14, 12, 14, 12);
    disposition->setSpacing(8);
    if (!titre.isEmpty()) {
        auto* etiquette = new QLabel(titre, cadre);
        etiquette->setObjectName(QStringLiteral("TitreCarte"));
        disposition->addWidget(etiquette);
    }
    return {cadre, disposition};
}

// ---- Tracks ----

namespace {

QString texte(const Json& ligne, std::string_view cle) { return valeurs::texte_ou_vide(ligne, cle); }

// Rooms are typed by hand, so they are compared without case or outer spaces: " Salle 4" equals
// "salle 4". Nothing else is evened out, and "4" stays a different room from "Salle 4".
QString salle_plate(const QString& salle) { return salle.trimmed().toLower(); }

}  // namespace

// One lesson can land on several tracks, for instance the class's own lesson given by the chosen
// teacher. The class track names the subject, the two others name the class that holds the teacher
// or the room. A track is added even when no lesson matches, so the legend still shows what was
// looked at. The order is class, teacher, room.
std::vector<Piste> _occupations_en_pistes(const std::vector<Json>& occupations, const QString& classe,
                                          const QString& enseignant, const QString& salle, const Json& noms) {
    std::vector<Piste> pistes;
    // Works on a copy because the label depends on the track: writing it into the shared record
    // would let the last track overwrite the others.
    const auto copie = [](const Json& o, const QString& libelle_) {
        Json c = o;
        c["libelle"] = json::utf8(libelle_);
        return c;
    };
    if (!classe.isEmpty()) {
        const QString nom = texte(noms, "classe");
        Piste p{nom.isEmpty() ? QStringLiteral("La classe") : nom, {}, QStringLiteral("classe")};
        for (const Json& o : occupations)
            if (texte(o, "classe") == classe) {
                const QString matiere = texte(o, "matiere_nom");
                p.occupations.push_back(copie(o, matiere.isEmpty() ? QStringLiteral("Cours") : matiere));
            }
        pistes.push_back(std::move(p));
    }
    if (!enseignant.isEmpty()) {
        const QString nom = texte(noms, "enseignant");
        Piste p{nom.isEmpty() ? QStringLiteral("L'enseignant") : nom, {}, QStringLiteral("enseignant")};
        for (const Json& o : occupations)
            if (texte(o, "enseignant") == enseignant) p.occupations.push_back(copie(o, texte(o, "classe_nom")));
        pistes.push_back(std::move(p));
    }
    if (!salle.isEmpty()) {
        // The prefix is added only when the typed name lacks it: "12" becomes "Salle 12", while
        // "salle 3" is shown as it is.
        const QString nom =
            salle.toLower().startsWith(QStringLiteral("salle")) ? salle : QStringLiteral("Salle ") + salle;
        Piste p{nom, {}, QStringLiteral("salle")};
        for (const Json& o : occupations)
            if (salle_plate(texte(o, "salle")) == salle_plate(salle))
                p.occupations.push_back(copie(o, texte(o, "classe_nom")));
        pistes.push_back(std::move(p));
    }
    return pistes;
}

// ---- ApercuOccupation ----

ApercuOccupation::ApercuOccupation(QWidget* parent) : QWidget(parent) { setMinimumHeight(_hauteur()); }

// `pistes` and `genres` are filled side by side and must keep the same length and order, since the
// colours are found by position.
void ApercuOccupation::poser(const QList<std::pair<QString, QString>>& jours_, const std::vector<Piste>& pistes_,
                             const Json& propose_, bool conflit_) {
    jours = jours_;
    pistes.clear();
    genres.clear();
    for (std::size_t rang = 0; rang < pistes_.size(); ++rang) {
        const Piste& p = pistes_[rang];
        pistes.emplace_back(p.libelle, p.occupations);
        // The fallback by position suits a caller that gives all the tracks in order.
        // `_occupations_en_pistes` sets the kind itself, so a teacher track keeps its colour even
        // when no class is chosen and it comes first.
        genres << (!p.genre.isEmpty() ? p.genre
                   : rang == 0        ? QStringLiteral("classe")
                   : rang == 1        ? QStringLiteral("enseignant")
                                      : QStringLiteral("salle"));
    }
    propose = propose_;
    conflit = conflit_;

    // Every start, then every end, then the proposal's: the range covers them whole.
    std::vector<QTime> heures;
    // A time that cannot be read is skipped, so it does not stretch the range.
    const auto prendre = [&heures](const Json& v) {
        if (const auto h = occurrences::heure_de(v)) heures.push_back(*h);
    };
    for (const auto& [libelle_, occupations] : pistes)
        for (const Json& o : occupations) prendre(valeurs::champ(o, "heure_debut"));
    for (const auto& [libelle_, occupations] : pistes)
        for (const Json& o : occupations) prendre(valeurs::champ(o, "heure_fin"));
    if (propose.is_object() && !propose.empty()) {
        prendre(valeurs::champ(propose, "heure_debut"));
        prendre(valeurs::champ(propose, "heure_fin"));
    }
    // The range starts at 7 to 18 and only ever widens. A start at 06:45 lowers it to 6; an end at
    // 18:30 is rounded up to 19, while one at 18:00 leaves 18.
    heure_min = 7;
    heure_max = 18;
    for (const QTime& h : heures) {
        heure_min = std::min(heure_min, h.hour());
        heure_max = std::max(heure_max, h.hour() + (h.minute() != 0 ? 1 : 0));
    }
    // The height follows the new range, so the minimum is set again, the layout is told to read
    // `sizeHint` anew, and a repaint is queued. Without the first two, added hours could be cut
    // off.
    setMinimumHeight(_hauteur());
    updateGeometry();
    update();
}

// With the default range of 11 hours this gives 24 + 24 + 11 × 24 + 10 = 322 pixels.
int ApercuOccupation::_hauteur() const {
    return HAUTEUR_LEGENDE + HAUTEUR_ENTETE + (heure_max - heure_min) * HAUTEUR_HEURE + MARGE_BAS;
}

QSize ApercuOccupation::sizeHint() const { return {LARGEUR, _hauteur()}; }

// Counts from the top of the widget, under the legend and the header. With `heure_min` at 7, 09:30
// lies 2.5 hours down: 48 + 2.5 × 24 = 108.
double ApercuOccupation::_y(const Json& valeur) const {
    return HAUTEUR_LEGENDE + HAUTEUR_ENTETE +
           (static_cast<double>(occurrences::minutes(valeur)) / 60.0 - heure_min) * HAUTEUR_HEURE;
}

QStringList ApercuOccupation::couleurs_des_pistes(const theme::Theme& t) const {
    QStringList c;
    for (const QString& g : genres)
        c << (g == QStringLiteral("classe")       ? t.accent
              : g == QStringLiteral("enseignant") ? t.ok
              : g == QStringLiteral("salle")      ? t.alerte
                                                  : t.texte_faible);
    return c;
}

// The hour labels take their 44 pixels first. At the width of 560 with six days, a column is (560
// - 44) / 6 = 86 pixels. The test avoids a division by zero before the first `poser`.
double ApercuOccupation::largeur_jour() const {
    return jours.isEmpty() ? 0.0 : static_cast<double>(width() - LARGEUR_HEURES) / static_cast<double>(jours.size());
}

// The tracks share the column evenly, less 2 pixels at each side. With a column of 86 and three
// tracks, each gets 82 / 3, about 27.3, and its block is 25.3 wide. An hour is 22 high after the
// gaps. The floor of 8 pixels keeps a very short lesson visible, and also one whose end does not
// follow its start.
QRectF ApercuOccupation::bloc(int colonne, int piste, const Json& o) const {
    const double lj = largeur_jour();
    const double nb = std::max<double>(1.0, static_cast<double>(pistes.size()));
    const double lp = (lj - 4.0) / nb;
    const double x0 = LARGEUR_HEURES + colonne * lj;
    const double y0 = _y(valeurs::champ(o, "heure_debut")), y1 = _y(valeurs::champ(o, "heure_fin"));
    return {x0 + 2.0 + piste * lp, y0 + 1.0, lp - 2.0, std::max(y1 - y0 - 2.0, 8.0)};
}

QRect ApercuOccupation::zone(const QRectF& b) {
    return QRectF(b.x() + 3.0, b.y() + 1.0, b.width() - 5.0, b.height() - 2.0).toRect();
}

// An hour's block, 22 pixels high, shows its label; a half hour's, only 10 high, stays a plain
// coloured box.
bool ApercuOccupation::montre_le_libelle(const QRectF& b) { return b.height() >= 14.0 && b.width() >= 24.0; }

// Takes the text area, not the block. A lesson of 90 minutes leaves about 32 pixels of height,
// enough for both lines, but the width of 60 is reached only with wide columns or few tracks.
bool ApercuOccupation::montre_les_heures(const QRect& z) { return z.height() >= 28 && z.width() >= 60; }

// The frame spans the whole day column rather than one track, since the lesson would take the
// class, the teacher and the room at once. It has no minimum height, unlike the blocks.
std::optional<QRectF> ApercuOccupation::cadre_propose() const {
    if (!propose.is_object() || propose.empty()) return std::nullopt;
    const Json& debut = valeurs::champ(propose, "heure_debut");
    const Json& fin = valeurs::champ(propose, "heure_fin");
    if (occurrences::minutes(fin) <= occurrences::minutes(debut)) return std::nullopt;
    const QString jour = valeurs::texte_ou_vide(propose, "jour");
    for (int i = 0; i < jours.size(); ++i) {
        if (jours.at(i).first != jour) continue;
        const double lj = largeur_jour();
        const double x0 = LARGEUR_HEURES + i * lj;
        const double y0 = _y(debut);
        return QRectF(x0 + 1.0, y0, lj - 2.0, _y(fin) - y0);
    }
    return std::nullopt;
}

QString ApercuOccupation::legende_propose() const {
    return conflit ? QStringLiteral("chevauche !") : QStringLiteral("le cours proposé");
}

// The order of painting matters: background and grid first, then the blocks of each day, then the
// proposal's frame, so that nothing hides it.
void ApercuOccupation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const theme::Theme& t = theme::Theme::actuel();
    p.fillRect(rect(), widgets::couleur(t.fond_2));
    QFont police = font();
    police.setPointSizeF(8.0);
    police.setWeight(QFont::Normal);
    p.setFont(police);
    const QStringList teintes = couleurs_des_pistes(t);

    // The legend: every track, then the proposed lesson.
    int x = LARGEUR_HEURES;
    // Both lists are public and could differ in length; stopping at the shorter keeps the index
    // inside each of them.
    const std::size_t paires = std::min<std::size_t>(pistes.size(), static_cast<std::size_t>(teintes.size()));
    for (std::size_t k = 0; k < paires; ++k) {
        const QColor teinte = widgets::couleur(teintes.at(static_cast<qsizetype>(k)));
        p.setPen(Qt::NoPen);
        p.setBrush(teinte);
        p.drawRoundedRect(QRectF(x, 8, 10, 10), 2, 2);
        p.setBrush(Qt::NoBrush);
        p.setPen(widgets::couleur(t.texte));
        const int l = p.fontMetrics().horizontalAdvance(pistes[k].first) + 8;
        p.drawText(QRect(x + 14, 4, l, 18), Qt::AlignVCenter | Qt::AlignLeft, pistes[k].first);
        // Moves past the 10-pixel swatch, its gap and the measured text, plus 12 pixels of space,
        // so the next entry follows whatever the length of the name.
        x += 14 + l + 12;
    }
    // This looks only at whether a proposal was given: the legend names it even when
    // `cadre_propose` finds no frame to draw.
    const bool avec_propose = propose.is_object() && !propose.empty();
    if (avec_propose) {
        const QColor encre = widgets::couleur(conflit ? t.erreur : t.accent);
        QPen tirets(encre, 1.5, Qt::DashLine);
        p.setPen(tirets);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(x, 8, 16, 10));
        p.setPen(widgets::couleur(conflit ? t.erreur : t.texte));
        p.drawText(QRect(x + 20, 4, 240, 18), Qt::AlignVCenter | Qt::AlignLeft, legende_propose());
    }
    // Without columns the legend stands alone; the grid below needs at least one day.
    if (jours.isEmpty()) return;

    const int haut = HAUTEUR_LEGENDE;
    const double lj = largeur_jour();
    p.fillRect(QRect(0, haut, width(), HAUTEUR_ENTETE), widgets::couleur(t.fond_3));
    QFont demi = police;
    demi.setWeight(QFont::DemiBold);
    p.setFont(demi);
    p.setPen(widgets::couleur(t.texte));
    for (int i = 0; i < jours.size(); ++i)
        p.drawText(QRectF(LARGEUR_HEURES + i * lj, haut, lj, HAUTEUR_ENTETE), Qt::AlignCenter, jours.at(i).second);
    // Back to the normal weight before the hours and blocks, whose texts are measured and
    // shortened with the painter's current font.
    p.setFont(police);

    // `_y` takes a time as the data model writes it, so the whole hour is turned into such a text:
    // 7 becomes "07:00".
    const auto a_l_heure = [](int h) {
        return Json(QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')).toStdString());
    };
    // The last hour is included, so the grid is closed by a line at the bottom.
    for (int h = heure_min; h <= heure_max; ++h) {
        const double y = _y(a_l_heure(h));
        p.setPen(QPen(widgets::couleur(t.bord), 1));
        p.drawLine(LARGEUR_HEURES, static_cast<int>(y), width(), static_cast<int>(y));
        p.setPen(widgets::couleur(t.texte_faible));
        p.drawText(QRect(0, static_cast<int>(y) - 7, LARGEUR_HEURES - 6, 14), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("%1h").arg(h, 2, 10, QLatin1Char('0')));
    }
    const double bas = _y(a_l_heure(heure_max));
    p.setPen(QPen(widgets::couleur(t.bord), 1));
    // One line more than there are days, for the right edge of the last column.
    for (int i = 0; i <= jours.size(); ++i) {
        const int xs = static_cast<int>(LARGEUR_HEURES + i * lj);
        p.drawLine(xs, haut, xs, static_cast<int>(bas));
    }

    const std::optional<QRectF> cadre = cadre_propose();
    for (int i = 0; i < jours.size(); ++i) {
        const QString cle = jours.at(i).first;
        for (std::size_t k = 0; k < pistes.size(); ++k) {
            const QColor teinte = k < static_cast<std::size_t>(teintes.size())
                                      ? widgets::couleur(teintes.at(static_cast<qsizetype>(k)))
                                      : widgets::couleur(t.texte_faible);
            QColor fond = teinte;
            // The fill is see-through, so the grid stays visible under a block; a dark theme gets
            // a stronger tint.
            fond.setAlphaF(t.est_sombre() ? 0.3f : 0.18f);
            for (const Json& o : pistes[k].second) {
                if (valeurs::texte_ou_vide(o, "jour") != cle) continue;
                const QRectF b = bloc(i, static_cast<int>(k), o);
                p.setPen(QPen(teinte, 1));
                p.setBrush(fond);
                p.drawRoundedRect(b, 3, 3);
                // The brush must be emptied again: the proposal's frame is drawn after the blocks
                // with the current brush, and would otherwise be filled with the last track's
                // tint.
                p.setBrush(Qt::NoBrush);
                if (!montre_le_libelle(b)) continue;
                p.setPen(widgets::couleur(t.texte));
                const QRect z = zone(b);
                const QString libelle_ = valeurs::texte_ou_vide(o, "libelle");
                p.drawText(z, Qt::AlignTop | Qt::AlignLeft,
                           p.fontMetrics().elidedText(libelle_, Qt::ElideRight, std::max(z.width(), 0)));
                const QString heures = occurrences::hhmm(valeurs::champ(o, "heure_debut")) + QStringLiteral("–") +
                                       occurrences::hhmm(valeurs::champ(o, "heure_fin"));
                if (montre_les_heures(z)) {
                    p.setPen(widgets::couleur(t.texte_faible));
                    p.drawText(QRect(z.x(), z.y() + 13, z.width(), z.height() - 13), Qt::AlignTop | Qt::AlignLeft,
                               p.fontMetrics().elidedText(heures, Qt::ElideRight, std::max(z.width(), 0)));
                }
            }
        }
        if (cadre && valeurs::texte_ou_vide(propose, "jour") == cle) {
            const QColor encre = widgets::couleur(conflit ? t.erreur : t.accent);
            // On a conflict the error background is painted over the blocks underneath before the
            // dashed outline is drawn.
            if (conflit) p.fillRect(*cadre, widgets::couleur(t.erreur_fond));
            p.setPen(QPen(encre, 2, Qt::DashLine));
            p.drawRoundedRect(*cadre, 3, 3);
        }
    }
}

// ---- FormulaireCreneau ----

FormulaireCreneau::FormulaireCreneau(const ressources::Ressource& ressource_, miroir::Miroir* miroir_,
                                     const QString& ecole_, const Json& ligne_, QWidget* parent, const Json& defauts_)
    : FormulaireRessource(ressource_, miroir_, ecole_, ligne_, parent, defauts_,
                          std::max(modale::LARGEUR, LARGEUR_FORMULAIRE)) {
    auto [carte, disposition] = _cadre(TITRE_CARTE);
    QLabel* aide = new QLabel(AIDE_CARTE, carte);
    aide->setProperty("role", QStringLiteral("discret"));
    aide->setWordWrap(true);
    disposition->addWidget(aide);
    apercu = new ApercuOccupation(carte);
    disposition->addWidget(apercu);
    conflits_texte = new QLabel(QString(), carte);
    conflits_texte->setProperty("role", QStringLiteral("erreur"));
    conflits_texte->setWordWrap(true);
    // Plain text, so that a name containing "<" or "&" in a message is shown as written and not
    // read as markup.
    conflits_texte->setTextFormat(Qt::PlainText);
    conflits_texte->hide();
    disposition->addWidget(conflits_texte);
    // The layout takes the card in and gives it its parent, which settles the ownership left open
    // by `_cadre`.
    corps->insertWidget(1, carte);
    conflits.clear();

    // Every field that changes what is taken; the nature changes nothing of it.
    for (const formulaire::Saisie& s : saisies) {
        QWidget* w = s.widget;
        if (!w) continue;
        const QString& cle = s.cle;
        if (cle == QStringLiteral("classe") || cle == QStringLiteral("enseignant") || cle == QStringLiteral("jour") ||
            cle == QStringLiteral("matiere")) {
            if (auto* liste = qobject_cast<QComboBox*>(w))
                connect(liste, &QComboBox::currentIndexChanged, this, [this](int) { actualiser(); });
        } else if (cle == QStringLiteral("heure_debut") || cle == QStringLiteral("heure_fin")) {
            if (auto* heure = qobject_cast<QTimeEdit*>(w))
                connect(heure, &QTimeEdit::timeChanged, this, [this](QTime) { actualiser(); });
        } else if (cle == QStringLiteral("valable_du") || cle == QStringLiteral("valable_au")) {
            if (auto* date = qobject_cast<QDateEdit*>(w))
                connect(date, &QDateEdit::dateChanged, this, [this](QDate) { actualiser(); });
        } else if (cle == QStringLiteral("salle")) {
            if (auto* texte_ = qobject_cast<QLineEdit*>(w))
                connect(texte_, &QLineEdit::textChanged, this, [this](const QString&) { actualiser(); });
        }
    }
    resize(largeur, 900);
    // The fields got their first values before the signals were connected, so the first
    // computation has to be asked for.
    actualiser();
}

// Reads every field of the resource under its own key. The stored row's class is used only when
// the fields give none, so a class chosen in the form wins.
Json FormulaireCreneau::propose() const {
    Json p = Json::object();
    for (const ressources::Champ& c : ressource.champs) p[json::utf8(c.cle)] = _lire_valeur(c);
    if (valeurs::texte_ou_vide(p, "classe").isEmpty() && ligne.is_object() && !ligne.empty())
        p["classe"] = valeurs::champ(ligne, "classe");
    return p;
}

// Takes the whole school and not just the class, because the teacher or the room may be held by
// another class. The form's school comes first, then that of the class's row; the year comes from
// that row alone.
std::vector<Json> FormulaireCreneau::_creneaux_de_l_ecole(const QString& classe) const {
    if (!miroir) return {};
    QString ecole_ = ecole_du_formulaire();
    Json ligne_classe = Json::object();
    if (!classe.isEmpty())
        if (const auto l = miroir->lire(QStringLiteral("classes"), classe)) ligne_classe = *l;
    if (ecole_.isEmpty() && !classe.isEmpty()) ecole_ = valeurs::texte_ou_vide(ligne_classe, "ecole");
    const QString annee = valeurs::texte_ou_vide(ligne_classe, "annee_scolaire");
    return miroir->lister(QStringLiteral("creneaux"), ecole_, Json(), QString(), std::nullopt,
                          annee.isEmpty() ? QStringList() : QStringList{annee});
}

QString FormulaireCreneau::_nom(const QString& ressource_, const QString& identifiant, const QString& cle) const {
    if (identifiant.isEmpty() || !miroir) return {};
    const auto l = miroir->lire(ressource_, identifiant);
    return l ? valeurs::texte_ou_vide(*l, cle.toStdString()) : QString();
}

void FormulaireCreneau::actualiser() {
    // The preview is null until the constructor has made it, and there is nothing to refresh
    // before that.
    if (!apercu) return;
    ++actualisations;
    const Json p = propose();
    const QString classe = valeurs::texte_ou_vide(p, "classe");
    const QString enseignant = valeurs::texte_ou_vide(p, "enseignant");
    const QString salle = valeurs::texte_ou_vide(p, "salle").trimmed();

    std::vector<Json> candidats;
    for (Json& c : _creneaux_de_l_ecole(classe))
        if (valeurs::texte_ou_vide(c, "id") != courant && occurrences::periodes_se_recouvrent(c, p))
            candidats.push_back(std::move(c));
    Json noms = Json::object();
    noms["classe"] = json::utf8(_nom(QStringLiteral("classes"), classe, QStringLiteral("nom")));
    noms["enseignant"] = json::utf8(_nom(QStringLiteral("enseignants"), enseignant, QStringLiteral("nom_complet")));

    conflits.clear();
    // With the day or an hour missing there is no overlap to look for, and `conflits` stays empty.
    const bool complet = !valeurs::texte_ou_vide(p, "jour").isEmpty() &&
                         !valeurs::texte_ou_vide(p, "heure_debut").isEmpty() &&
                         !valeurs::texte_ou_vide(p, "heure_fin").isEmpty();
    if (complet) {
        // The slot being edited keeps its shared lesson for the check: its twin in the other class
        // may share the room at the same time. The body never carries it.
        Json juge = p;
        if (const Json& commun = valeurs::champ(ligne, "cours_commun"); !valeurs::vide(commun))
            juge["cours_commun"] = commun;
        conflits = occurrences::conflits_de_la_semaine(
            candidats, juge, courant.isEmpty() ? std::nullopt : std::optional<QString>(courant), noms);
    }
    // Stands outside the block above so that it also applies before a day is chosen. Equal hours
    // are refused too: 10:00 to 10:00 is an empty lesson. A message already held by the end field
    // is replaced, so that this check never adds a second one.
    if (!valeurs::texte_ou_vide(p, "heure_debut").isEmpty() && !valeurs::texte_ou_vide(p, "heure_fin").isEmpty() &&
        occurrences::minutes(valeurs::champ(p, "heure_fin")) <=
            occurrences::minutes(valeurs::champ(p, "heure_debut"))) {
        auto fin = std::find_if(conflits.begin(), conflits.end(),
                                [](const auto& c) { return c.first == QStringLiteral("heure_fin"); });
        if (fin != conflits.end())
            fin->second = FIN_AVANT_DEBUT;
        else
            conflits.emplace_back(QStringLiteral("heure_fin"), FIN_AVANT_DEBUT);
    }

    QList<std::pair<QString, QString>> jours;
    // Both lists are read by the same index, so `JOURS_LIBELLES` must follow the order of `JOURS`
    // and be at least as long. The first is what a lesson's `jour` is compared with, the second is
    // only displayed.
    for (int i = 0; i < occurrences::JOURS.size(); ++i) jours.append({occurrences::JOURS.at(i), JOURS_LIBELLES.at(i)});
    // Stays null until a day is chosen, and the preview then draws neither the frame nor its
    // legend entry.
    Json proposition;
    if (!valeurs::texte_ou_vide(p, "jour").isEmpty())
        proposition = Json{{"jour", p["jour"]}, {"heure_debut", p["heure_debut"]}, {"heure_fin", p["heure_fin"]}};
    apercu->poser(jours, _occupations_en_pistes(candidats, classe, enseignant, salle, noms), proposition,
                  !conflits.empty());

    QStringList messages;
    for (const auto& [cle, message] : conflits) messages << message;
    conflits_texte->setText(messages.join(QLatin1Char('\n')));
    conflits_texte->setVisible(!conflits.empty());
}

void FormulaireCreneau::valider() {
    // Computes again rather than relying on the last field signal: the mirror may have changed
    // since, and some fields are not connected.
    actualiser();
    if (!conflits.empty()) {
        QStringList messages;
        for (const auto& [cle, message] : conflits) messages << message;
        dire(CHEVAUCHE + messages.join(QLatin1Char(' ')), QStringLiteral("erreur"));
        return;
    }
    FormulaireRessource::valider();
}

void inscrire() {
    // The screen becomes the form's parent, so the form cannot outlive it. Without a client the
    // school is passed empty, and the class's own school can then serve for the search.
    pages_ouvertes::inscrire_formulaire(
        pages_ouvertes::CRENEAU, [](const pages_ouvertes::Depart& depart) -> formulaire::FormulaireRessource* {
            ressource::EcranRessource& e = depart.ecran;
            const QString ecole = e.client ? e.client->ecole : QString();
            return new FormulaireCreneau(e.ressource, e.miroir, ecole, depart.ligne, &e, depart.defauts);
        });
}

}  // namespace emploi_souple
