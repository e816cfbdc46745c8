"""The referee behind tools/match: board and rules, the renju forbidden
points, engine processes, one game, openings, records and the match score."""
