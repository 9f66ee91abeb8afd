// CTest label: import_modele
// The text of web pages: block elements give line feeds, ignored elements drop their text,
// references are replaced as HTML5 replaces them, and the bounding leaves one empty line between
// blocks.
#include "commun.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace essai_import;
namespace im = import_modele;

namespace {

// The text a page gives once bounded, as the editor receives it.
QString page(const char* html) { return im::_borner(im::_texte_html(u(html))); }

}  // namespace

TEST(PagesWeb, les_blocs_et_les_lignes) {
    struct Cas {
        const char* html;
        const char* texte;
    };
    const Cas cas[] = {
        {"<p>Bonjour</p><p>Au revoir</p>", "Bonjour\n\nAu revoir"},
        {"un<br>deux", "un\ndeux"},
        {"un<br/>deux", "un\n\ndeux"},
        {"<DIV>A</DIV><Li>B</lI>", "A\n\nB"},
        {"<p>ligne\nsuivante,   mots\t\t espacés</p>", "ligne\nsuivante, mots espacés"},
        {"<p>\u00a0 insécable\u00a0\u00a0au milieu \u00a0</p>", "insécable\u00a0\u00a0au milieu"},
        {"<span>a</span><b>b</b><section>c</section>", "ab\nc"},
        {"<table><tr><td>1</td><td>2</td></tr><tr><td>3</td></tr></table>", "12\n\n3"},
        {"a <!-- commentaire <p>caché</p> --> b<?php echo 1; ?>c<!DOCTYPE html>", "a  bc"},
        {"a < b et c<d", "a < b et c<d"},
        {"<p class=\"x\" title='y > z'>attribut</p>", "attribut"},
    };
    for (const Cas& c : cas) EXPECT_EQ(page(c.html), u(c.texte)) << c.html;
}

TEST(PagesWeb, les_references) {
    struct Cas {
        const char* html;
        const char* texte;
    };
    const Cas cas[] = {
        {"caf&eacute; &amp; th&eacute;", "café & thé"},
        {"&#233;t&#xE9; &#X41;", "été A"},
        {"&eacutex &ampfoo &notin; &notit;", "éx &foo ∉ ¬it;"},
        {"&#128; &#0; &#x110000; &#xD800;|&#1;|", "€ \ufffd \ufffd \ufffd||"},
        {"&inconnu; & &# &#x;", "&inconnu; & &# &#x;"},
        {"&NotNestedGreaterGreater; &lt;p&gt;", "\u2aa2\u0338 <p>"},
    };
    for (const Cas& c : cas) EXPECT_EQ(page(c.html), u(c.texte)) << c.html;
    EXPECT_EQ(im::_nombre_entites(), 2231u);
}

TEST(PagesWeb, ce_qui_ne_se_montre_jamais) {
    struct Cas {
        const char* html;
        const char* texte;
    };
    const Cas cas[] = {
        {"<html><head><title>Titre</title><style>p { color: red }</style></head><body><p>Corps</p></body></html>",
         "Corps"},
        {"<script>if (a < b) document.write('<p>non</p>');</script>oui", "oui"},
        {"<SCRIPT>x</script >après", "après"},
        {"<img alt=\"texte alternatif\"><a href=\"http://ailleurs\">lien</a>", "lien"},
        {"<noscript><p>sans script</p></noscript>avant", "avant"},
        {"</title>rien d'ouvert<template>gabarit</template>", "rien d'ouvert"},
    };
    for (const Cas& c : cas) EXPECT_EQ(page(c.html), u(c.texte)) << c.html;
    // A paragraph in an ignored element gives its two line feeds, never its text.
    EXPECT_EQ(im::_texte_html(u("a<noscript><p>caché</p></noscript>b")), u("a\n\nb"));
    // A head opened and never closed hides the rest of the page.
    for (const char* sans_texte :
         {"<head><title>Titre</title><body><p>Corps</p></body>", "<script>jamais fermé", "<p>  </p><div>\n</div>"})
        EXPECT_EQ(refus([&] { page(sans_texte); }), "Le fichier ne contient pas de texte.") << sans_texte;
}

TEST(PagesWeb, lues_par_extension) {
    const im::Import lu = im::lire_octets(u("page.HTM"), "<p>Caf\xE9</p><p>cr\xE8me</p>");  // Windows-1252
    EXPECT_EQ(lu.nature, u("texte"));
    EXPECT_EQ(lu.texte, u("Café\n\ncrème"));
}

TEST(PagesWeb, une_page_hostile_se_lit_jusqu_au_bout) {
    // Unfinished tags, attributes, comments and references repeated over half a mebibyte each: the
    // reading ends, with no more text than the page (the sanitizers watch the memory).
    const char* const MOTIFS[] = {"<a ",       "<a\"",   "<a b='",     "<!--",     "</",
                                  "<![CDATA[", "&eacut", "<p a==\"q ", "<a b=<a=", "<x \""};
    for (const char* motif : MOTIFS) {
        const QString page = u(motif).repeated(static_cast<qsizetype>(512 * 1024 / std::strlen(motif)));
        const QString texte = im::_texte_html(page);
        EXPECT_LE(texte.size(), page.size()) << motif;
    }
    // The same motifs end as Python's reader ends them: the unfinished tag is text.
    EXPECT_EQ(im::_texte_html(u("<a <a <a ")), u("<a <a <a"));
    EXPECT_EQ(im::_texte_html(u("<!--<!--")), u("<!--<!--"));
}
