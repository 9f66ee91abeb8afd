// CTest label: import_modele
// Reading a file by its extension: the dialog's filter, the extensions refused before any read,
// the size bound (tested before the content is read, never more than one byte past it read),
// backgrounds handed on untouched and the system's errors passed through.
#include "commun.h"

#include "soutien/soutien.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace essai_import;
namespace im = import_modele;

namespace {

const std::string TROP_LOURD = "Fichier trop lourd (8 Mo au plus).";

std::string phrase_extension(const char* cite) {
    return std::string("« ") + cite +
           " » ne se reprend pas : modèle Mirevo (.json), image, PDF, Word, LibreOffice, page web ou texte.";
}

}  // namespace

TEST(Lecture, le_filtre_du_dialogue) {
    EXPECT_EQ(im::filtre(), u("Modèles, images et documents (*.json *.png *.jpg *.jpeg *.webp *.pdf *.docx *.odt "
                              "*.html *.htm *.txt *.md);;Tous (*)"));
    EXPECT_EQ(im::EXTENSIONS.size(), 12);
}

TEST(Lecture, l_extension_decide_avant_toute_lecture) {
    soutien::DossierTemporaire d;
    // None of these files exists: a refused extension is never opened.
    struct Cas {
        const char* nom;
        std::string phrase;
    };
    const Cas cas[] = {
        {"archive.tar.gz", phrase_extension(".gz")},
        {"LISEZMOI", phrase_extension("LISEZMOI")},
        {".bashrc", phrase_extension(".bashrc")},
        {"modele.json.exe", phrase_extension(".exe")},
    };
    for (const Cas& c : cas) EXPECT_EQ(refus([&] { im::lire(d.fichier(u(c.nom))); }), c.phrase) << c.nom;
    EXPECT_EQ(im::_extension(u("Modèle.JSON")), u(".json"));
    EXPECT_EQ(im::_extension(u("a.b.")), u("."));

    // A name in capitals is read as its lower-case form.
    d.ecrire(u("Modèle.JSON"), R"({"type_document": "carte", "mise_en_page": {"page": {"format": "carte"}}})");
    const im::Import lu = im::lire(d.fichier(u("Modèle.JSON")));
    EXPECT_EQ(lu.nature, u("modele"));
    EXPECT_EQ(lu.type_document, u("carte"));
    // A missing file with an accepted extension: the system's error, unchanged.
    try {
        im::lire(d.fichier(u("absent.txt")));
        ADD_FAILURE() << "aucune erreur";
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code().value(), ENOENT);
    }
}

TEST(Lecture, huit_mebioctets_au_plus) {
    soutien::DossierTemporaire d;
    QByteArray texte(static_cast<qsizetype>(im::OCTETS_MAX), 'a');
    d.ecrire(u("juste.txt"), texte);
    const im::Import juste = im::lire(d.fichier(u("juste.txt")));
    EXPECT_EQ(juste.nature, u("texte"));
    EXPECT_EQ(juste.texte.size(), im::SIGNES_MAX);

    d.ecrire(u("trop.txt"), texte + 'a');
    EXPECT_EQ(refus([&] { im::lire(d.fichier(u("trop.txt"))); }), TROP_LOURD);
    // A file that is no text at all is not decoded when it is too heavy.
    d.ecrire(u("trop.docx"), QByteArray(static_cast<qsizetype>(im::OCTETS_MAX) + 1, '\xff'));
    EXPECT_EQ(refus([&] { im::lire(d.fichier(u("trop.docx"))); }), TROP_LOURD);

    // A sparse file of 64 GiB: refused on its size, without a byte read.
    const QString creux = d.fichier(u("creux.pdf"));
    const int fd = ::open(QFile::encodeName(creux).constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 64LL * 1024 * 1024 * 1024), 0);
    ::close(fd);
    EXPECT_EQ(refus([&] { im::lire(creux); }), TROP_LOURD);
}

TEST(Lecture, un_flux_sans_taille_n_est_lu_qu_un_octet_au_dela) {
    // A named pipe declares no size: what the reader takes is counted by the writer, which offers
    // far more than the bound and stops when the reader lets go.
    soutien::DossierTemporaire d;
    const QString tube = d.fichier(u("tube.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(tube).constData(), 0600), 0);
    std::signal(SIGPIPE, SIG_IGN);
    std::atomic<qint64> ecrits{0};
    std::thread ecrivain([&] {
        const int fd = ::open(QFile::encodeName(tube).constData(), O_WRONLY);
        if (fd < 0) return;
        const QByteArray bloc(65536, 'a');
        for (qint64 total = 0; total < 64LL * 1024 * 1024;) {
            const ssize_t r = ::write(fd, bloc.constData(), static_cast<size_t>(bloc.size()));
            if (r <= 0) break;
            total += r;
            ecrits = total;
        }
        ::close(fd);
    });
    EXPECT_EQ(refus([&] { im::lire(tube); }), TROP_LOURD);
    ecrivain.join();
    // What the pipe holds beside what was read: at most its capacity (1 MiB at the most).
    EXPECT_LE(ecrits.load(), im::OCTETS_MAX + 1 + 1024 * 1024);
}

TEST(Lecture, images_et_pdf_rendus_tels_quels) {
    soutien::DossierTemporaire d;
    const QByteArray pas_une_image("ceci n'est pas une image \x00\xff", 27);
    for (const char* nom : {"fond.png", "fond.JPG", "fond.jpeg", "fond.webp", "fond.pdf"}) {
        d.ecrire(u(nom), pas_une_image);
        const im::Import lu = im::lire(d.fichier(u(nom)));
        EXPECT_EQ(lu.nature, u("fond")) << nom;
        EXPECT_EQ(lu.image, pas_une_image) << nom;
        EXPECT_TRUE(lu.texte.isEmpty() && lu.type_document.isEmpty() && lu.modele == Json::object()) << nom;
    }
    // Markdown keeps its markup.
    d.ecrire(u("notes.md"), "# Titre\n\n* **gras** et - tiret\n");
    EXPECT_EQ(im::lire(d.fichier(u("notes.md"))).texte, u("# Titre\n\n* **gras** et - tiret"));
}
