// Templates drawn to PDF without the server: 40 report cards of the shipped template with 12 grade
// rows each in one file, and 500 pupil cards of the shipped card with a photo each and the logo,
// each beside the same pages with the same texts drawn by plain QPainter::drawText (the baseline,
// measured in the same run). Printed: the seconds of each, the ratio to its baseline, the target.
#include "commun/mesure.h"
#include "regles/modeles/mise_en_page.h"
#include "rendu/rendu_modele.h"
#include "socle/valeurs.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <iostream>
#include <map>
#include <string>

namespace {

using rendu_modele::Feuille;

// Copies the sample's fields into a text map, then makes them differ by pupil: k = 7 adds "7" to
// both name fields and replaces the number with MAT-00007. operator[] creates a key that the
// sample lacks, so these three fields exist in the result whatever the sample holds.
QMap<QString, QString> valeurs_de(const Json& exemple, int k) {
    QMap<QString, QString> v;
    for (const auto& [cle, valeur] : exemple.items())
        v.insert(QString::fromStdString(cle), valeurs::texte_ou_vide(valeur));
    // Each pupil its own name and number, so that no page repeats another.
    v[QStringLiteral("eleve.nom")] += QString::number(k);
    v[QStringLiteral("eleve.nom_majuscules")] += QString::number(k);
    v[QStringLiteral("eleve.matricule")] = QStringLiteral("MAT-%1").arg(k, 5, 10, QLatin1Char('0'));
    return v;
}

// The picture depends on k alone, so the template run and its baseline get the same cards. 37 and
// 53 share no factor with 360, so each hue takes 360 values before it comes back: photo(360) has
// the pixels of photo(0).
QImage photo(int k) {
    QImage i(150, 200, QImage::Format_RGB32);
    i.fill(QColor::fromHsv((k * 37) % 360, 90, 200));
    QPainter p(&i);
    p.setBrush(QColor::fromHsv((k * 53) % 360, 160, 120));
    p.drawEllipse(35, 30 + k % 20, 80, 100);
    return i;
}

// Builds the sheets without any random draw, so BM_bulletins and BM_bulletins_texte_seul work on
// equal data. The layout and the sample are fetched once, before the loop, and serve all 40
// sheets.
std::vector<Feuille> bulletins() {
    const Json modele = mise_en_page::defaut(QStringLiteral("bulletin"));
    const Json exemple = mise_en_page::exemple(QStringLiteral("bulletin"));
    std::vector<Feuille> f;
    for (int k = 0; k < 40; ++k) {
        Feuille b{modele, QStringLiteral("bulletin"), valeurs_de(exemple, k)};
        for (int r = 0; r < 12; ++r) {
            // The modulo starts the sample list again when it is shorter than 12 rows; with 5
            // samples, r = 7 would take sample 2. The row is a copy, so the change of subject
            // below leaves the shared list as it was.
            Json rang = mise_en_page::NOTES_EXEMPLE[static_cast<size_t>(r) % mise_en_page::NOTES_EXEMPLE.size()];
            // The suffix keeps subjects apart when the same sample comes back: its text ends in "
            // 3" for r = 2.
            rang["matiere"] = rang["matiere"].get<std::string>() + " " + std::to_string(r + 1);
            b.notes.push_back(std::move(rang));
        }
        f.push_back(std::move(b));
    }
    return f;
}

std::vector<Feuille> cartes() {
    const Json modele = mise_en_page::defaut(QStringLiteral("carte"));
    const Json exemple = mise_en_page::exemple(QStringLiteral("carte"));
    QImage logo(256, 256, QImage::Format_ARGB32);
    logo.fill(QColor(QStringLiteral("#405C72")));
    std::vector<Feuille> f;
    for (int k = 0; k < 500; ++k) {
        Feuille c{modele, QStringLiteral("carte"), valeurs_de(exemple, k)};
        // QImage shares its pixels between copies, so the 500 sheets refer to a single logo
        // buffer.
        c.images.insert(QStringLiteral("logo"), logo);
        // Each sheet holds its own photo of 150 x 200 pixels at 4 bytes, 120,000 bytes, so the 500
        // of them keep about 60 MB in memory while the benchmark runs.
        c.images.insert(QStringLiteral("photo"), photo(k));
        f.push_back(std::move(c));
    }
    return f;
}

// The baseline: the same pages, with each text block's filled text and each grade cell's text
// drawn by QPainter::drawText in its box, nothing else.
void en_texte_seul(const QString& chemin, const std::vector<Feuille>& feuilles) {
    QPdfWriter ecrivain(chemin);
    ecrivain.setResolution(rendu_modele::DPI_PDF);
    // The first page opens when the painter starts on the writer, so the resolution and this
    // layout must be set before that. front() requires at least one sheet.
    ecrivain.setPageLayout(rendu_modele::mise_en_page_de(feuilles.front()));
    // Dots per millimetre, the scale given to _rect for each block: a resolution of 254 dpi would
    // give 10.
    const double e = rendu_modele::DPI_PDF / 25.4;
    QPainter p(&ecrivain);
    bool premiere = true;
    for (const Feuille& f : feuilles) {
        // The painter has already opened page one, so a new page is asked for from the second
        // sheet on. The layout goes before newPage() because the writer applies it to the page
        // about to be opened.
        if (!premiere) {
            ecrivain.setPageLayout(rendu_modele::mise_en_page_de(f));
            ecrivain.newPage();
        }
        premiere = false;
        Json valeurs_ = Json::object();
        for (auto it = f.valeurs.cbegin(); it != f.valeurs.cend(); ++it)
            valeurs_[it.key().toStdString()] = it.value().toStdString();
        // Normalising the layout and rebuilding the values happen again for each sheet, so the
        // baseline's time includes them.
        const Json modele = mise_en_page::normaliser(f.mise_en_page);
        for (const Json& b : modele["blocs"]) {
            const QRectF r = rendu_modele::_rect(b, e);
            // Blocks of a type other than these two draw nothing here, so the logo and the photo
            // add no drawing to the baseline.
            if (b["type"] == "texte") {
                QFont police(QStringLiteral("DejaVu Sans"));
                police.setPointSizeF(b["taille"].get<double>());
                p.setFont(police);
                p.drawText(r, Qt::TextWordWrap, mise_en_page::remplir(b["contenu"], valeurs_));
            } else if (b["type"] == "tableau_notes") {
                QFont police(QStringLiteral("DejaVu Sans"));
                police.setPointSizeF(9);
                p.setFont(police);
                // The metrics come from the painter, hence in the PDF's dots, and must be read
                // after setFont, or the height would be that of the font of the block before.
                const double h = 1.5 * p.fontMetrics().height();
                double y = r.top();
                for (const Json& rang : f.notes) {
                    double x = r.left();
                    for (const Json& c : b["colonnes"]) {
                        const double l = r.width() / 9;
                        const QString texte = valeurs::texte_ou_vide(valeurs::champ(rang, c.get<std::string>()));
                        p.drawText(QRectF(x, y, l, h), Qt::AlignVCenter, texte);
                        x += l;
                    }
                    y += h;
                }
            }
        }
    }
    p.end();
}

// pdf() is given a QList; the conversion is done before the timed loops, which leaves the copy out
// of the measure.
QList<Feuille> liste(const std::vector<Feuille>& f) { return QList<Feuille>(f.begin(), f.end()); }

// The sheets are built before the loop, so what is timed is the drawing and writing of the file.
// Each pass writes to the same path, in a folder removed when the benchmark returns.
void BM_bulletins(benchmark::State& state) {
    const QList<Feuille> f = liste(bulletins());
    QTemporaryDir dossier;
    for (auto _ : state) rendu_modele::pdf(dossier.filePath(QStringLiteral("bulletins.pdf")), f);
}

void BM_bulletins_texte_seul(benchmark::State& state) {
    const std::vector<Feuille> f = bulletins();
    QTemporaryDir dossier;
    for (auto _ : state) en_texte_seul(dossier.filePath(QStringLiteral("bulletins.pdf")), f);
}

void BM_cartes(benchmark::State& state) {
    const QList<Feuille> f = liste(cartes());
    QTemporaryDir dossier;
    for (auto _ : state) rendu_modele::pdf(dossier.filePath(QStringLiteral("cartes.pdf")), f);
}

// Takes the same cards as BM_cartes, images included, though en_texte_seul does not read the
// images.
void BM_cartes_texte_seul(benchmark::State& state) {
    const std::vector<Feuille> f = cartes();
    QTemporaryDir dossier;
    for (auto _ : state) en_texte_seul(dossier.filePath(QStringLiteral("cartes.pdf")), f);
}

}  // namespace

// A fixed count makes Google Benchmark add "/iterations:3" to the name, and main looks the results
// up under that full name. Change the count here and the keys in main together.
BENCHMARK(BM_bulletins)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_bulletins_texte_seul)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_cartes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_cartes_texte_seul)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    // Must come before the application is built, since Qt chooses its platform plugin there. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    benchmark::Initialize(&argc, argv);
    banc::RapportDeSecondes rapport;
    benchmark::RunSpecifiedBenchmarks(&rapport);
    auto& s = rapport.secondes;
    // A benchmark left out by a command-line filter has no entry under its name; the tests on zero
    // below then drop its lines and avoid dividing by a missing baseline.
    const double b = s["BM_bulletins/iterations:3"], bt = s["BM_bulletins_texte_seul/iterations:3"];
    const double c = s["BM_cartes/iterations:3"], ct = s["BM_cartes_texte_seul/iterations:3"];
    auto& o = std::cout;
    if (b > 0 && bt > 0) {
        o << "40 bulletins (12 notes chacun) en un PDF : " << b << " s ; mêmes textes par drawText : " << bt
          << " s ; ratio " << b / bt << "\n";
        o << "40 bulletins sous 1 s : " << (b < 1 ? "oui" : "non") << "\n";
    }
    if (c > 0 && ct > 0) {
        o << "500 cartes (photo et logo) en un PDF : " << c << " s ; mêmes textes par drawText : " << ct
          << " s ; ratio " << c / ct << "\n";
        // The comparison is strict: exactly 5 s prints "non".
        o << "500 cartes sous 5 s : " << (c < 5 ? "oui" : "non") << "\n";
    }
    benchmark::Shutdown();
    return 0;
}
