#pragma once

// The definitions of the view "metadataSelection", byte for byte as
// catalogues store them: the migrations that make them write these texts,
// and files written earlier hold them, so they never change (no final line
// feed; tabs inside).
namespace MetadataSelectionSql {

// Made by "v2_MetadataView": models match by name through fnSearch.
inline constexpr char v2[] =
    "SELECT filmPhoto.id,\n"
    "\tfilmPhoto.filmRollId,\n"
    "\tfilmPhoto.url,\n"
    "\tcameraSearch.id AS 'selectedCamera',\n"
    "\tlensSearch.id AS 'selectedLens',\n"
    "\tfilmStockSearch.id AS 'selectedFilmStock',\n"
    "\n"
    "\tcoalesce(filmPhoto.shutterSpeed, filmRoll.shutterSpeed) AS 'shutterSpeed',\n"
    "\tcoalesce(filmPhoto.aperture, filmRoll.aperture) AS 'aperture',\n"
    "\tcoalesce(filmPhoto.focalLength, filmRoll.focalLength) AS 'focalLength',\n"
    "\tcoalesce(filmPhoto.captureDate, filmRoll.captureDate) AS 'captureDate',\n"
    "\tCASE WHEN filmPhoto.captureDate IS NULL THEN 0 ELSE 1 END AS 'datePinned'\n"
    "\n"
    "FROM \"filmPhoto\"\n"
    "\n"
    "JOIN \"filmRoll\" ON \"filmRoll\".\"id\" = \"filmPhoto\".\"filmRollId\"\n"
    "\n"
    "LEFT JOIN cameraSearch \t\tON coalesce(filmPhoto.cameraId, filmRoll.cameraId) = cameraSearch.id \t\t\tOR (coalesce(filmPhoto.cameraId, filmRoll.cameraId) IS NULL \t\tAND fnSearch(url, cameraSearch.searchTerm))\n"
    "LEFT JOIN lensSearch \t\tON coalesce(filmPhoto.lensId, filmRoll.lensId) = lensSearch.id \t\t\t\t\tOR (coalesce(filmPhoto.lensId, filmRoll.lensId) IS NULL \t\t\tAND fnSearch(url, lensSearch.searchTerm))\n"
    "LEFT JOIN filmStockSearch \tON coalesce(filmPhoto.filmStockId, filmRoll.filmStockId) = filmStockSearch.id \tOR (coalesce(filmPhoto.filmStockId, filmRoll.filmStockId) IS NULL \tAND fnSearch(url, filmStockSearch.searchTerm))";

// Made by "v3_FilmProcess": adds filename and filmProcessID, matches by LIKE.
inline constexpr char v3[] =
    "SELECT \n"
    "\tfilmPhoto.id,\n"
    "\tfilmPhoto.filmRollId,\n"
    "\tfilmPhoto.url,\n"
    "\tfilmPhoto.filename,\n"
    "\tcameraSearch.id AS 'selectedCamera',\n"
    "\tlensSearch.id AS 'selectedLens',\n"
    "\tfilmStockSearch.id AS 'selectedFilmStock',\n"
    "\tfilmStockSearch.filmProcessID,\n"
    "\n"
    "\tcoalesce(filmPhoto.shutterSpeed, filmRoll.shutterSpeed) AS 'shutterSpeed',\n"
    "\tcoalesce(filmPhoto.aperture, filmRoll.aperture) AS 'aperture',\n"
    "\tcoalesce(filmPhoto.focalLength, filmRoll.focalLength) AS 'focalLength',\n"
    "\tcoalesce(filmPhoto.captureDate, filmRoll.captureDate) AS 'captureDate',\n"
    "CASE WHEN filmPhoto.captureDate IS NULL THEN 0 ELSE 1 END AS 'datePinned'\n"
    "\n"
    "FROM \"filmPhoto\"\n"
    "JOIN \"filmRoll\" ON \"filmRoll\".\"id\" = \"filmPhoto\".\"filmRollId\"\n"
    "\n"
    "LEFT JOIN cameraSearch \t\tON coalesce(filmPhoto.cameraId, filmRoll.cameraId) = cameraSearch.id \t\t\tOR (coalesce(filmPhoto.cameraId, filmRoll.cameraId) IS NULL \t\tAND filmPhoto.filename LIKE '%' || cameraSearch.searchTerm || '%')\n"
    "LEFT JOIN lensSearch \t\tON coalesce(filmPhoto.lensId, filmRoll.lensId) = lensSearch.id \t\t\t\t\tOR (coalesce(filmPhoto.lensId, filmRoll.lensId) IS NULL \t\t\tAND filmPhoto.filename LIKE '%' || lensSearch.searchTerm || '%')\n"
    "LEFT JOIN filmStockSearch \tON coalesce(filmPhoto.filmStockId, filmRoll.filmStockId) = filmStockSearch.id \tOR (coalesce(filmPhoto.filmStockId, filmRoll.filmStockId) IS NULL \tAND filmPhoto.filename LIKE '%' || filmStockSearch.searchTerm || '%')";

// Made by "v4_PhotoDate": datePinned is the photo's own column.
inline constexpr char v4[] =
    "SELECT \n"
    "\tfilmPhoto.id,\n"
    "\tfilmPhoto.filmRollId,\n"
    "\tfilmPhoto.url,\n"
    "\tfilmPhoto.filename,\n"
    "\tfilmPhoto.datePinned,\n"
    "\tcameraSearch.id AS 'selectedCamera',\n"
    "\tlensSearch.id AS 'selectedLens',\n"
    "\tfilmStockSearch.id AS 'selectedFilmStock',\n"
    "\tfilmStockSearch.filmProcessID,\n"
    "\n"
    "\tcoalesce(filmPhoto.shutterSpeed, filmRoll.shutterSpeed) AS 'shutterSpeed',\n"
    "\tcoalesce(filmPhoto.aperture, filmRoll.aperture) AS 'aperture',\n"
    "\tcoalesce(filmPhoto.focalLength, filmRoll.focalLength) AS 'focalLength',\n"
    "\tcoalesce(filmPhoto.captureDate, filmRoll.captureDate) AS 'captureDate'\n"
    "\n"
    "FROM \"filmPhoto\"\n"
    "JOIN \"filmRoll\" ON \"filmRoll\".\"id\" = \"filmPhoto\".\"filmRollId\"\n"
    "\n"
    "LEFT JOIN cameraSearch \t\tON coalesce(filmPhoto.cameraId, filmRoll.cameraId) = cameraSearch.id \t\t\tOR (coalesce(filmPhoto.cameraId, filmRoll.cameraId) IS NULL \t\tAND filmPhoto.filename LIKE '%' || cameraSearch.searchTerm || '%')\n"
    "LEFT JOIN lensSearch \t\tON coalesce(filmPhoto.lensId, filmRoll.lensId) = lensSearch.id \t\t\t\t\tOR (coalesce(filmPhoto.lensId, filmRoll.lensId) IS NULL \t\t\tAND filmPhoto.filename LIKE '%' || lensSearch.searchTerm || '%')\n"
    "LEFT JOIN filmStockSearch \tON coalesce(filmPhoto.filmStockId, filmRoll.filmStockId) = filmStockSearch.id \tOR (coalesce(filmPhoto.filmStockId, filmRoll.filmStockId) IS NULL \tAND filmPhoto.filename LIKE '%' || filmStockSearch.searchTerm || '%')";

// Made by "v6_FileNameTerms": a model's term is also found in a file name
// with spaces and "/" taken out of both, as its suggested file-name
// component drops them ("HP5 Plus400" in "HP5Plus400 NikonF3"), unless
// nothing is left of it; and of the models found by name the one with the
// longest term (what is left of it) applies, so a scan named for the
// "Nikon F3 HP" is not also the "Nikon F3"'s.
inline constexpr char v6[] =
    "SELECT \n"
    "\tfilmPhoto.id,\n"
    "\tfilmPhoto.filmRollId,\n"
    "\tfilmPhoto.url,\n"
    "\tfilmPhoto.filename,\n"
    "\tfilmPhoto.datePinned,\n"
    "\tcameraSearch.id AS 'selectedCamera',\n"
    "\tlensSearch.id AS 'selectedLens',\n"
    "\tfilmStockSearch.id AS 'selectedFilmStock',\n"
    "\tfilmStockSearch.filmProcessID,\n"
    "\n"
    "\tcoalesce(filmPhoto.shutterSpeed, filmRoll.shutterSpeed) AS 'shutterSpeed',\n"
    "\tcoalesce(filmPhoto.aperture, filmRoll.aperture) AS 'aperture',\n"
    "\tcoalesce(filmPhoto.focalLength, filmRoll.focalLength) AS 'focalLength',\n"
    "\tcoalesce(filmPhoto.captureDate, filmRoll.captureDate) AS 'captureDate'\n"
    "\n"
    "FROM \"filmPhoto\"\n"
    "JOIN \"filmRoll\" ON \"filmRoll\".\"id\" = \"filmPhoto\".\"filmRollId\"\n"
    "\n"
    "LEFT JOIN cameraSearch ON coalesce(filmPhoto.cameraId, filmRoll.cameraId) = cameraSearch.id\n"
    "\tOR (coalesce(filmPhoto.cameraId, filmRoll.cameraId) IS NULL\n"
    "\t\tAND (filmPhoto.filename LIKE '%' || cameraSearch.searchTerm || '%'\n"
    "\t\t\tOR (replace(replace(cameraSearch.searchTerm, ' ', ''), '/', '') <> ''\n"
    "\t\t\t\tAND replace(replace(filmPhoto.filename, ' ', ''), '/', '') LIKE '%' || replace(replace(cameraSearch.searchTerm, ' ', ''), '/', '') || '%'))\n"
    "\t\tAND NOT EXISTS (SELECT 1 FROM cameraSearch AS longer\n"
    "\t\t\tWHERE length(replace(replace(longer.searchTerm, ' ', ''), '/', '')) > length(replace(replace(cameraSearch.searchTerm, ' ', ''), '/', ''))\n"
    "\t\t\tAND (filmPhoto.filename LIKE '%' || longer.searchTerm || '%'\n"
    "\t\t\t\tOR (replace(replace(longer.searchTerm, ' ', ''), '/', '') <> ''\n"
    "\t\t\t\t\tAND replace(replace(filmPhoto.filename, ' ', ''), '/', '') LIKE '%' || replace(replace(longer.searchTerm, ' ', ''), '/', '') || '%'))))\n"
    "LEFT JOIN lensSearch ON coalesce(filmPhoto.lensId, filmRoll.lensId) = lensSearch.id\n"
    "\tOR (coalesce(filmPhoto.lensId, filmRoll.lensId) IS NULL\n"
    "\t\tAND (filmPhoto.filename LIKE '%' || lensSearch.searchTerm || '%'\n"
    "\t\t\tOR (replace(replace(lensSearch.searchTerm, ' ', ''), '/', '') <> ''\n"
    "\t\t\t\tAND replace(replace(filmPhoto.filename, ' ', ''), '/', '') LIKE '%' || replace(replace(lensSearch.searchTerm, ' ', ''), '/', '') || '%'))\n"
    "\t\tAND NOT EXISTS (SELECT 1 FROM lensSearch AS longer\n"
    "\t\t\tWHERE length(replace(replace(longer.searchTerm, ' ', ''), '/', '')) > length(replace(replace(lensSearch.searchTerm, ' ', ''), '/', ''))\n"
    "\t\t\tAND (filmPhoto.filename LIKE '%' || longer.searchTerm || '%'\n"
    "\t\t\t\tOR (replace(replace(longer.searchTerm, ' ', ''), '/', '') <> ''\n"
    "\t\t\t\t\tAND replace(replace(filmPhoto.filename, ' ', ''), '/', '') LIKE '%' || replace(replace(longer.searchTerm, ' ', ''), '/', '') || '%'))))\n"
    "LEFT JOIN filmStockSearch ON coalesce(filmPhoto.filmStockId, filmRoll.filmStockId) = filmStockSearch.id\n"
    "\tOR (coalesce(filmPhoto.filmStockId, filmRoll.filmStockId) IS NULL\n"
    "\t\tAND (filmPhoto.filename LIKE '%' || filmStockSearch.searchTerm || '%'\n"
    "\t\t\tOR (replace(replace(filmStockSearch.searchTerm, ' ', ''), '/', '') <> ''\n"
    "\t\t\t\tAND replace(replace(filmPhoto.filename, ' ', ''), '/', '') LIKE '%' || replace(replace(filmStockSearch.searchTerm, ' ', ''), '/', '') || '%'))\n"
    "\t\tAND NOT EXISTS (SELECT 1 FROM filmStockSearch AS longer\n"
    "\t\t\tWHERE length(replace(replace(longer.searchTerm, ' ', ''), '/', '')) > length(replace(replace(filmStockSearch.searchTerm, ' ', ''), '/', ''))\n"
    "\t\t\tAND (filmPhoto.filename LIKE '%' || longer.searchTerm || '%'\n"
    "\t\t\t\tOR (replace(replace(longer.searchTerm, ' ', ''), '/', '') <> ''\n"
    "\t\t\t\t\tAND replace(replace(filmPhoto.filename, ' ', ''), '/', '') LIKE '%' || replace(replace(longer.searchTerm, ' ', ''), '/', '') || '%'))))";

} // namespace MetadataSelectionSql
